/*
 * Holds the system menu as a map from 16-bit index to item: built-in items 0 to 4, with a
 * separator at 3, and host-added items above them. Captions come from the user's language, chosen
 * from the locale environment variables, and are copied into State so that the caption buttons'
 * tips follow them. MenuCaptionsSetup fills State first and CaptionsApply then copies those
 * captions into the items; the other Apply methods enable items from the parent's border and
 * window state. Choose turns an index into the action the control must take; the add, modify and
 * remove methods edit host items and report missing indices as faults.
 */
#include "skin/SystemMenu.h"

#include <array>
#include <iterator>
#include <utility>

#include "skin/ProcedureNames.h"
#include "skin/Trap.h"

namespace varnok::skin {
namespace {

// Index 3 is the built-in separator, and none of these constants is 5 or 6.
constexpr int16_t kRestore = 0, kMinimise = 1, kMaximise = 2, kClose = 4;
// ModifyAddedMenu and FormMenuRemove ignore every index up to and including 6.
constexpr int16_t kLastFixed = 6;  // items up to here are never changed or removed
// Positions in State::m_udtButtons, whose order is close, maximise, minimise.
constexpr size_t kCloseButton = 0, kMinimiseButton = 2;
constexpr std::string_view kSeparator = "-";

// English names of languages by their ISO 639 code, as Windows reports them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kLanguages = {{
    {"ar", "Arabic"},
    {"cs", "Czech"},
    {"de", "German"},
    {"en", "English"},
    {"es", "Spanish"},
    {"fr", "French"},
    {"it", "Italian"},
    {"ja", "Japanese"},
    {"ko", "Korean"},
    {"nl", "Dutch"},
    {"pl", "Polish"},
    {"pt", "Portuguese"},
    {"ru", "Russian"},
    {"sv", "Swedish"},
    {"tr", "Turkish"},
    {"zh", "Chinese"},
}};

// The language part of a locale name: "es" of "es_ES.UTF-8@euro".
std::string_view LanguageCode(std::string_view locale) {
  // With none of "_.@" present the whole locale is the code, so "C" and "POSIX" match no language.
  return locale.substr(0, locale.find_first_of("_.@"));
}

// The fault carries the index and the procedure that looked for it.
Fault NoSuchItem(int16_t index, std::string procedure) {
  return {kErrNoSuchElement, "Menu item " + std::to_string(index) + " does not exist",
          std::move(procedure)};
}

}  // namespace

std::string GetInfo(const platform::Process& process, uint32_t type) {
  return Named(procedures::GetInfo, [&]() -> std::string {
    // Any other type yields the empty text.
    if (type != LOCALE_SENGLANGUAGE) return {};
    std::string locale;
    // An empty variable counts as unset, so the search goes on to the next name.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      locale = process.Environment(name);
      if (!locale.empty()) break;
    }
    const std::string_view code = LanguageCode(locale);
    for (const auto& [iso, english] : kLanguages) {
      if (iso == code) return std::string(english);
    }
    return {};
  });
}

void MenuCaptionsSetup(State& state, const platform::Process& process) {
  state.m_strLanguage = GetInfo(process, LOCALE_SENGLANGUAGE);
  auto& c = state.m_astrMenuCaptions;
  // Only the exact English name "Spanish" selects Spanish; index 3 and 6 of the captions are left
  // as they were.
  if (state.m_strLanguage == "Spanish") {
    c[kRestore] = "Restaurar";
    c[kMinimise] = "Minimizar";
    c[kMaximise] = "Maximizar";
    c[kClose] = "Cerrar";
  } else {
    // Every other language, including an unknown one, gets the same Chinese captions the
    // constructor uses.
    c[kRestore] = "恢复(&R)";
    c[kMinimise] = "最小化(&N)";
    c[kMaximise] = "最大化(&X)";
    c[kClose] = "关闭(&C)";
  }
}

// HighestIndex starts at 4, so the first added item takes index 5, or with a separator, the
// separator 5 and the item 6.
SystemMenu::SystemMenu()
    : items_{{kRestore, {"恢复(&R)", false}},
             {kMinimise, {"最小化(&N)"}},
             {kMaximise, {"最大化(&X)"}},
             {3, {std::string(kSeparator)}},
             {kClose, {"关闭(&C)"}}} {}

// Pointers into a map stay valid until that item is erased.
const MenuItem* SystemMenu::Item(int16_t index) const {
  auto it = items_.find(index);
  return it == items_.end() ? nullptr : &it->second;
}

void SystemMenu::CaptionsApply(State& state) {
  const auto& c = state.m_astrMenuCaptions;
  // Index 3 is skipped, so the separator keeps its "-" caption.
  for (int16_t index : {kRestore, kMinimise, kMaximise, kClose}) items_[index].Caption = c[index];
  state.m_udtButtons[kMinimiseButton].Tip = c[kMinimise];
  state.m_udtButtons[kCloseButton].Tip = c[kClose];
  // Only visibility follows the buttons; the items stay enabled.
  items_[kMinimise].Visible = state.MinButton;
  items_[kMaximise].Visible = state.MaxButton;
}

void SystemMenu::BorderStyleApply(const State& state) {
  // Restore is touched only while maximised; in other states it keeps what WindowStateApply gave
  // it.
  if (state.WindowState == 2) items_[kRestore].Enabled = state.MaxButton;
  items_[kClose].Enabled = state.CloseButton;
}

void SystemMenu::WindowStateApply(int32_t windowState) {
  // Minimised (1) and any other value leave both items unchanged.
  if (windowState != 0 && windowState != 2) return;
  items_[kRestore].Enabled = windowState == 2;
  items_[kMaximise].Enabled = windowState == 0;
}

MenuChoice SystemMenu::Choose(int16_t index) const {
  const MenuItem* item = Item(index);
  if (item == nullptr)
    return {MenuAction::None, index, {}, NoSuchItem(index, procedures::mnuSyst_Click)};
  // The separator at 3 and every added item fall to the default case and raise the selection event
  // with their caption.
  switch (index) {
    case kRestore:
    case kMaximise:
      return {MenuAction::ToggleWindowState, index};
    case kMinimise:
      return {MenuAction::Minimise, index};
    case kClose:
      return {MenuAction::Close, index};
    default:
      return {MenuAction::MenuItemSelected, index, item->Caption};
  }
}

std::optional<Fault> SystemMenu::FormMenuAdd(std::string_view strMenuCaption, bool blnAddSeparator,
                                             bool blnEnabled, bool blnChecked, bool blnVisible) {
  // Indices are 16-bit: a menu that reaches the top takes no more items.
  const int needed = blnAddSeparator ? 2 : 1;
  // With a separator two indices are needed: a highest index of 32766 then gives the fault, and
  // without a separator only 32767 does.
  if (HighestIndex() > INT16_MAX - needed)
    return Fault{kErrOverflow, "Overflow", procedures::FormMenuAdd};
  // The separator is inserted first, so the second HighestIndex call places the item one index
  // above it.
  if (blnAddSeparator) items_[static_cast<int16_t>(HighestIndex() + 1)] = {std::string(kSeparator)};
  items_[static_cast<int16_t>(HighestIndex() + 1)] = {std::string(strMenuCaption), blnEnabled,
                                                      blnChecked, blnVisible};
  return std::nullopt;
}

std::optional<Fault> SystemMenu::ModifyAddedMenu(int16_t intMenuID, std::string_view strMenuCaption,
                                                 bool blnEnabled, bool blnChecked,
                                                 bool blnVisible) {
  // Indices up to 6 are accepted without error and change nothing.
  if (intMenuID <= kLastFixed) return std::nullopt;
  auto it = items_.find(intMenuID);
  if (it == items_.end()) return NoSuchItem(intMenuID, procedures::ModifyAddedMenu);
  if (!strMenuCaption.empty()) it->second.Caption = strMenuCaption;
  it->second.Enabled = blnEnabled;
  it->second.Checked = blnChecked;
  it->second.Visible = blnVisible;
  return std::nullopt;
}

std::optional<Fault> SystemMenu::FormMenuRemove(int16_t intMenuID) {
  // An index above the highest is ignored silently; only a gap inside the range is a fault.
  if (intMenuID <= kLastFixed || intMenuID > HighestIndex()) return std::nullopt;
  auto it = items_.find(intMenuID);
  if (it == items_.end()) return NoSuchItem(intMenuID, procedures::FormMenuRemove);
  // Tested before erasing, since afterwards HighestIndex would be the index below.
  const bool wasLast = intMenuID == HighestIndex();
  it = items_.erase(it);
  // A separator added with the last item would otherwise close the menu with a line.
  if (wasLast && it != items_.begin()) {
    auto before = std::prev(it);
    // Only a separator above index 4 goes along, so the built-in separator at 3 is never removed:
    // with items 7 "-" and 8 "B", removing 8 also removes 7.
    if (before->first > kClose && before->second.Caption == kSeparator) items_.erase(before);
  }
  return std::nullopt;
}

MenuValueResult SystemMenu::GetMenuItemValue(int16_t iMenuID, int32_t PropertyID) const {
  const MenuItem* item = Item(iMenuID);
  if (item == nullptr) return {{}, NoSuchItem(iMenuID, procedures::GetMenuItemValue)};
  // The separator at 3 answers like any item, its caption being "-".
  switch (PropertyID) {
    case 0:
      return {item->Caption};
    case 1:
      return {item->Enabled};
    case 2:
      return {item->Checked};
    case 3:
      return {item->Visible};
    default:
      return {};
  }
}

void SystemMenu::SetzrFormsMenuCaption(State& state, int32_t BtnID, std::string_view strCaption) {
  Named(procedures::SetzrFormsMenuCaption, [&] {
    if (strCaption.empty()) return;
    // The check keeps BtnID inside the seven entries of m_astrMenuCaptions, whose highest index is
    // 6.
    if (BtnID != kRestore && BtnID != kMinimise && BtnID != kMaximise && BtnID != kClose &&
        BtnID != kLastFixed)
      return;
    state.m_astrMenuCaptions[BtnID] = strCaption;
    if (BtnID == kLastFixed) return;  // no built-in item 6 to caption
    items_[static_cast<int16_t>(BtnID)].Caption = strCaption;
    // Only close and minimise have a tip to follow; maximise updates just its menu caption.
    if (BtnID == kClose) state.m_udtButtons[kCloseButton].Tip = strCaption;
    if (BtnID == kMinimise) state.m_udtButtons[kMinimiseButton].Tip = strCaption;
  });
}

}  // namespace varnok::skin
