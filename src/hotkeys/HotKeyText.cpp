/*
 * Converts between hot-key texts and key codes. GetKeyCode maps a single name to a modifier flag
 * or a virtual-key code, or to 0. The three Is...Name checks build on it. ComposeHotKey joins a
 * row of four boxes into text such as "Alt+Shift+F5", with the summed modifier flags and the key
 * code. SplitAtPlus and SplitHotKey cut such a text back into the four boxes.
 */
#include "hotkeys/HotKeyText.h"

#include "platform/Keys.h"

namespace varnok::hotkeys {

namespace {

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

int32_t GetKeyCode(std::string_view name) {
  using namespace platform;
  if (name == "Alt") return MOD_ALT;
  if (name == "Ctrl") return MOD_CONTROL;
  if (name == "Shift") return MOD_SHIFT;
  if (name.size() == 1) {
    const char c = Lower(name[0]);
    // This assumes the digit and letter key codes are consecutive. For example, "c" becomes VK_A +
    // 2 and "7" becomes VK_0 + 7.
    if (c >= '0' && c <= '9') return VK_0 + (c - '0');
    if (c >= 'a' && c <= 'z') return VK_A + (c - 'a');
    return 0;
  }
  if (EqualsIgnoringCase(name, "Insert")) return VK_INSERT;
  if (EqualsIgnoringCase(name, "Delete")) return VK_DELETE;
  // "F5" reads as 5 and gives VK_F1 + 4. "F05" is refused by the leading-zero test, and "F13" and
  // "F0" fall outside 1 to 12 and end at 0.
  if ((name.size() == 2 || name.size() == 3) && Lower(name[0]) == 'f') {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return 0;
      n = n * 10 + (c - '0');
    }
    if (name[1] != '0' && n >= 1 && n <= 12) return VK_F1 + (n - 1);
  }
  return 0;
}

bool IsModifierName(std::string_view text) {
  return text == "Alt" || text == "Ctrl" || text == "Shift" || text == "None";
}

bool IsBaseKeyName(std::string_view text) {
  // The modifier names are matched in their exact case only, so what is left is a key.
  const auto code = static_cast<uint32_t>(GetKeyCode(text));
  return code != 0 && code != platform::MOD_ALT && code != platform::MOD_CONTROL &&
         code != platform::MOD_SHIFT;
}

bool IsLogonKeyName(std::string_view text) {
  const int32_t code = GetKeyCode(text);
  return code >= static_cast<int32_t>(platform::VK_F1) &&
         code <= static_cast<int32_t>(platform::VK_F12);
}

ComposedHotKey ComposeHotKey(const HotKeyBoxes& boxes) {
  ComposedHotKey out;
  for (size_t i = 0; i < 3; ++i) {
    // For example, boxes Alt, None, Shift, F5 give the text "Alt+Shift+F5" with MOD_ALT +
    // MOD_SHIFT as modifiers.
    if (boxes[i] == "None") continue;
    out.text += boxes[i];
    out.text += '+';
    out.modifiers += GetKeyCode(boxes[i]);
  }
  out.text += boxes[3];
  out.keyCode = GetKeyCode(boxes[3]);
  return out;
}

std::vector<std::string_view> SplitAtPlus(std::string_view text) {
  std::vector<std::string_view> pieces;
  if (text.empty()) return pieces;
  for (size_t start = 0;;) {
    const size_t plus = text.find('+', start);
    // At the last piece, npos - start takes the rest of the text. A doubled "+" gives an empty
    // piece, and a trailing "+" gives an empty last piece.
    pieces.push_back(text.substr(start, plus - start));
    if (plus == std::string_view::npos) return pieces;
    start = plus + 1;
  }
}

void SplitHotKey(std::string_view text, HotKeyBoxes& boxes) {
  const std::vector<std::string_view> pieces = SplitAtPlus(text);
  if (pieces.empty() || pieces.size() > 4) return;
  // The pieces before the last fill the modifier boxes from the first one. For example, "Ctrl+F2"
  // gives Ctrl, None, None, F2.
  const size_t mods = pieces.size() - 1;
  for (size_t i = 0; i < 3; ++i) boxes[i] = i < mods ? std::string(pieces[i]) : "None";
  boxes[3] = std::string(pieces.back());
}

}  // namespace varnok::hotkeys
