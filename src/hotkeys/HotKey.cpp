#include "hotkeys/HotKey.h"

#include <exception>

#include "app/Program.h"
#include "app/frmMain.h"
#include "hotkeys/HotKeyEditor.h"
#include "lock/frmLock.h"
#include "lock/frmLogon.h"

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

void HotKey::Register(int id, bool unregisterFirst) {
  const HotKeyRow* row = nullptr;
  for (const HotKeyRow& r : kTable)
    if (r.id == id) row = &r;
  if (!row) return;
  app::frmMain& main = program_.Main();
  platform::Form& f = main.Form();
  platform::Desktop& d = program_.Platform().desktop;
  const ComposedHotKey key = ComposeHotKey(ReadBoxes(f, row->firstBox));
  if (unregisterFirst) d.UnregisterHotKey(f.Handle(), id);
  if (!d.RegisterHotKey(f.Handle(), id, static_cast<uint32_t>(key.modifiers),
                        static_cast<uint32_t>(key.keyCode)))
    d.MessageBox(&f, row->taken, "提示", platform::MB_ICONINFORMATION);
}

platform::WNDPROC HotKey::Address() {
  if (address_ == 0)
    address_ = program_.Platform().desktop.AddressOf(
        [this](platform::WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
          return HotKeyWndProc(hwnd, msg, wParam, lParam);
        });
  return address_;
}

intptr_t HotKey::HotKeyWndProc(platform::WindowHandle hwnd, uint32_t msg, uintptr_t wParam,
                               intptr_t lParam) {
  if (msg == platform::WM_HOTKEY) {
    HotKeyAction(static_cast<int32_t>(wParam));
    return 1;
  }
  return program_.Platform().desktop.CallWindowProc(program_.State().PrevWndProc, hwnd, msg, wParam,
                                                    lParam);
}

void HotKey::HotKeyAction(int32_t id) {
  // A hot key's action never takes the program down: its errors are dropped, as a press
  // that did nothing.
  try {
    if (program_.State().IsLocked) return;
    if (id == kProgramHotKey) {
      app::frmMain& main = program_.Main();
      ++main.isRunOnce;
      if (main.isRunOnce == 1) program_.Logon().Show();
    } else if (id == kLockHotKey) {
      program_.Lock().LockScreenFun();
    }
  } catch (const std::exception& e) {
    program_.Platform().log.LogEvent(std::string("hot key ") + std::to_string(id) + ": " +
                                     e.what());
  }
}

}  // namespace varnok::hotkeys
