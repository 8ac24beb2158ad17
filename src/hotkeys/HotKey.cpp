/*
 * Registers one of the two global hot keys on the settings window. The table ties each hot-key id
 * to the first of its four boxes and to the message shown when registering fails. Register finds
 * the row for the id, composes modifiers and key from those boxes, and hands them to the keyboard
 * under that id.
 */
#include "hotkeys/HotKey.h"

#include "hotkeys/HotKeyEditor.h"

namespace varnok::hotkeys {

namespace {

struct HotKeyRow {
  int id;
  int firstBox;       // the modifier boxes, then the key box
  const char* taken;  // said when another program holds the combination
};

constexpr HotKeyRow kTable[] = {
    {kProgramHotKey, 0, "程序热键已经占用！！请重新设置！！"},
    {kLockHotKey, 4, "锁屏热键已经占用！！请重新设置！！"},
};

}  // namespace

void Register(platform::Keyboard& keyboard, platform::MessageBoxes& boxes, platform::Form& main,
              int id, bool unregisterFirst) {
  const HotKeyRow* row = nullptr;
  for (const HotKeyRow& r : kTable)
    if (r.id == id) row = &r;
  // An id missing from the table registers nothing and shows nothing.
  if (!row) return;
  const ComposedHotKey key = ComposeHotKey(ReadBoxes(main, row->firstBox));
  // Releasing the id first lets a save put the boxes' current combination under the same id.
  if (unregisterFirst) keyboard.UnregisterHotKey(main.Handle(), id);
  if (!keyboard.RegisterHotKey(main.Handle(), id, static_cast<uint32_t>(key.modifiers),
                               static_cast<uint32_t>(key.keyCode)))
    boxes.MessageBox(&main, row->taken, "提示", platform::MB_ICONINFORMATION);
}

}  // namespace varnok::hotkeys
