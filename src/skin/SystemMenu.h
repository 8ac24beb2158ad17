// The skin control's drop-down system menu: the built-in items that restore, minimise,
// maximise and close the parent, their captions in the user's language, the items a host adds,
// and what choosing an item asks the control to do. Drawing the menu is the desktop's work.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/Process.h"
#include "skin/Fault.h"
#include "skin/State.h"

namespace varnok::skin {

// Windows' locale information type for the English name of the user's language.
inline constexpr uint32_t LOCALE_SENGLANGUAGE = 0x1001;

// Locale information of the user's language, taken from the first set of LC_ALL, LC_MESSAGES
// and LANG. Only LOCALE_SENGLANGUAGE is known; anything else, or a language without an
// English name here (also "C" and "POSIX"), gives the empty text.
std::string GetInfo(const platform::Process& process, uint32_t type);

// The built-in captions in m_astrMenuCaptions (0, 1, 2 and 4): Spanish on a Spanish system,
// Chinese on every other.
void MenuCaptionsSetup(State& state, const platform::Process& process);

struct MenuItem {
  std::string Caption;
  bool Enabled = true;
  bool Checked = false;
  bool Visible = true;

  bool operator==(const MenuItem&) const = default;
};

// GetMenuItemValue's answer: a caption, a flag, or nothing.
using MenuValue = std::variant<std::monostate, std::string, bool>;

struct MenuValueResult {
  MenuValue value;
  std::optional<Fault> fault{};
};

enum class MenuAction {
  None,               // nothing to do: the index named no item
  ToggleWindowState,  // maximised <-> normal
  Minimise,           // normal look for the last hot caption button, then minimise the parent
  Close,              // stop message handling, then unload the parent
  MenuItemSelected,   // raise the event with Index and Caption
};

struct MenuChoice {
  MenuAction action = MenuAction::None;
  int16_t Index = 0;
  std::string Caption{};  // for MenuItemSelected
  std::optional<Fault> fault{};
};

class SystemMenu {
 public:
  static constexpr std::string_view kCaption = "Menu";

  // The five built-in items; restore starts disabled.
  SystemMenu();

  const MenuItem* Item(int16_t index) const;
  int16_t HighestIndex() const { return items_.rbegin()->first; }
  const std::map<int16_t, MenuItem>& Items() const { return items_; }

  // The menu's part of CaptionBtnSetup: built-in captions, the caption buttons' tips, and
  // minimise and maximise shown only with their buttons.
  void CaptionsApply(State& state);
  // The menu's part of BorderStyleSetup: restore follows the maximise button while
  // maximised; close follows the close button.
  void BorderStyleApply(const State& state);
  // Maximised (2): restore enabled, maximise disabled; normal (0): the other way round;
  // minimised (1) changes nothing. zrWindowState gives the state it set; a move of the
  // maximised parent gives 2.
  void WindowStateApply(int32_t windowState);

  MenuChoice Choose(int16_t index) const;

  // An added item gets the next index; with a separator, the separator takes that index and
  // the item the one after.
  std::optional<Fault> FormMenuAdd(std::string_view strMenuCaption, bool blnAddSeparator = false,
                                   bool blnEnabled = true, bool blnChecked = false,
                                   bool blnVisible = true);
  // Added items only (index above 6); an empty caption keeps the old one.
  std::optional<Fault> ModifyAddedMenu(int16_t intMenuID, std::string_view strMenuCaption = {},
                                       bool blnEnabled = true, bool blnChecked = false,
                                       bool blnVisible = true);
  // Added items only (index above 6); the last item takes its separator along.
  std::optional<Fault> FormMenuRemove(int16_t intMenuID);
  // PropertyID 0 caption, 1 enabled, 2 checked, 3 visible; nothing for any other.
  MenuValueResult GetMenuItemValue(int16_t iMenuID, int32_t PropertyID) const;
  // A built-in caption (BtnID 0, 1, 2 or 4) with the tip of its caption button; BtnID 6 is
  // only stored. An empty caption or any other BtnID changes nothing.
  void SetzrFormsMenuCaption(State& state, int32_t BtnID, std::string_view strCaption);

 private:
  std::map<int16_t, MenuItem> items_;
};

}  // namespace varnok::skin
