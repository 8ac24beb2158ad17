/*
 * Checks one of the nine hot-key boxes after an entry is picked or the box loses the focus.
 * CheckComboKey chooses a rule from the box index and builds a short-lived Editor bound to that
 * box. The Editor reads the box's text and compares it with neighbouring boxes. On a rejection it
 * shows the message, sets the box to "None" and gives it the focus back.
 */
#include "hotkeys/HotKeyEditor.h"

#include <string>
#include <vector>

#include "hotkeys/HotKeyText.h"

namespace varnok::hotkeys {

namespace {

constexpr const char* kNotice = "提示";
constexpr const char* kBadModifier = "特殊键设置错误！！";
constexpr const char* kRepeated = "你设置的热键有相同项了！！";
constexpr const char* kBadKey = "基本键设置错误！！";
constexpr const char* kBadLogonKeyPicked = "验证框热键设置错误！！只能设置F1-F12等热键！！";
constexpr const char* kBadLogonKeyLeft = "验证框热键设置错误！！";
constexpr int kLogonBox = 8;

// The modifier boxes a modifier box is compared with, in this order.
std::vector<int> Neighbours(int index) {
  switch (index) {
    case 0:
      return {1, 2};
    case 4:
      return {5, 6};
    case 1:
    case 2:
    case 5:
    case 6:
      return {index - 1};
    default:
      return {};
  }
}

// Box 3 is the program hot key's base-key box, and the upper bound leaves out box 7.
bool IsModifierBox(int index) {
  return index >= 0 && index <= 6 && index != 3;
}

class Editor {
 public:
  Editor(platform::MessageBoxes& boxes, platform::Form& form, int index)
      : boxes_(boxes), form_(form), box_(ComboKey(index)), index_(index) {}

  std::string Text() const { return form_.Text(box_); }

  // Says why, then the box becomes "None" and takes the focus back.
  void Reject(const char* message, int icon) {
    boxes_.MessageBox(&form_, message, kNotice, icon);
    form_.SetText(box_, "None");
    form_.SetFocus(box_);
  }

  void RepeatRule() {
    const std::string text = Text();
    for (int n : Neighbours(index_)) {
      const std::string other = form_.Text(ComboKey(n));
      // "None" may stand in several boxes, since more than one modifier slot can be empty.
      if (text == other && other != "None") {
        Reject(kRepeated, platform::MB_ICONINFORMATION);
        return;
      }
    }
  }

  void CheckModifier(Check check) {
    if (!IsModifierName(Text())) {
      // A bad entry picked from the list is reset without a message, while a bad text left in the
      // box is reported. In both cases the repeat rule does not run.
      if (check == Check::Selection)
        form_.SetText(box_, "None");
      else
        Reject(kBadModifier, platform::MB_ICONERROR);
      return;
    }
    RepeatRule();
  }

  void CheckKey() {
    if (!IsBaseKeyName(Text())) Reject(kBadKey, platform::MB_ICONERROR);
  }

  void CheckLogonKey(Check check) {
    if (IsLogonKeyName(Text())) return;
    // The message depends on how the text arrived: the picked-entry one names the F1 to F12 range.
    Reject(check == Check::Selection ? kBadLogonKeyPicked : kBadLogonKeyLeft,
           platform::MB_ICONERROR);
  }

 private:
  platform::MessageBoxes& boxes_;
  platform::Form& form_;
  std::string box_;
  int index_;
};

}  // namespace

std::string ComboKey(int index) {
  return "ComboKey(" + std::to_string(index) + ")";
}

HotKeyBoxes ReadBoxes(const platform::Form& form, int firstBox) {
  HotKeyBoxes boxes;
  for (int i = 0; i < 4; ++i) boxes[i] = form.Text(ComboKey(firstBox + i));
  return boxes;
}

void WriteBoxes(platform::Form& form, int firstBox, const HotKeyBoxes& boxes) {
  for (int i = 0; i < 4; ++i) form.SetText(ComboKey(firstBox + i), boxes[i]);
}

void CheckComboKey(platform::MessageBoxes& boxes, platform::Form& form, int index, Check check) {
  Editor editor(boxes, form, index);
  if (IsModifierBox(index))
    editor.CheckModifier(check);
  else if (index == 3 || index == 7)
    editor.CheckKey();
  else if (index == kLogonBox)
    editor.CheckLogonKey(check);
}

}  // namespace varnok::hotkeys
