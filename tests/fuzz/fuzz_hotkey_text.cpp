// Hot-key texts as they come from the registry or the boxes: splitting, composing, key codes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hotkeys/HotKeyText.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace varnok::hotkeys;
using varnok::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // Every name class agrees with GetKeyCode.
  Require(!IsLogonKeyName(text) || IsBaseKeyName(text), "a logon key is a base key");
  Require(!IsBaseKeyName(text) || GetKeyCode(text) != 0, "a base key has a code");
  Require(!IsModifierName(text) || !IsBaseKeyName(text), "no name is modifier and key");

  HotKeyBoxes boxes{"a", "b", "c", "d"};
  SplitHotKey(text, boxes);
  const auto pieces = SplitAtPlus(text);
  if (pieces.empty() || pieces.size() > 4) {
    Require(boxes == HotKeyBoxes{"a", "b", "c", "d"}, "boxes kept for an unusable text");
    return 0;
  }
  const ComposedHotKey composed = ComposeHotKey(boxes);
  Require(composed.keyCode == GetKeyCode(pieces.back()), "key code of the last piece");
  // Only a modifier box holding "None" drops out of the composed text.
  bool hasNone = false;
  for (size_t i = 0; i + 1 < pieces.size(); ++i) hasNone |= pieces[i] == "None";
  Require(hasNone || composed.text == text, "split then compose gives the text back");
  return 0;
}
