#include "platform/WindowProcedures.h"

namespace varnok::platform {

void WindowProcedures::AddForm(WindowHandle window, FormEvents& events) {
  const WNDPROC own = AddressOf([this, &events](WindowHandle, uint32_t message, uintptr_t wParam,
                                                intptr_t lParam) -> intptr_t {
    if (message == WM_MOUSEMOVE) {
      const int button = (wParam & MK_LBUTTON ? vbLeftButton : 0) |
                         (wParam & MK_RBUTTON ? vbRightButton : 0) |
                         (wParam & MK_MBUTTON ? vbMiddleButton : 0);
      const int shift =
          (wParam & MK_SHIFT ? vbShiftMask : 0) | (wParam & MK_CONTROL ? vbCtrlMask : 0);
      const auto x = static_cast<int16_t>(lParam & 0xFFFF);
      const auto y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
      events.Form_MouseMove(button, shift, double(x) * desktop_.TwipsPerPixelX(),
                            double(y) * desktop_.TwipsPerPixelY());
    } else if (message == WM_CLOSE) {
      events.Form_CloseRequest();
    }
    return 0;
  });
  own_[window] = own;
  current_[window] = own;
}

void WindowProcedures::RemoveWindow(WindowHandle window) {
  if (auto it = own_.find(window); it != own_.end()) {
    procs_.erase(it->second);
    own_.erase(it);
  }
  current_.erase(window);
}

WNDPROC WindowProcedures::AddressOf(WindowProc proc) {
  const WNDPROC address = next_;
  next_ += 0x10;
  procs_.emplace(address, std::move(proc));
  return address;
}

WNDPROC WindowProcedures::Get(WindowHandle window) const {
  auto it = current_.find(window);
  return it == current_.end() ? 0 : it->second;
}

WNDPROC WindowProcedures::Set(WindowHandle window, WNDPROC proc) {
  auto it = current_.find(window);
  if (it == current_.end() || !procs_.contains(proc)) return 0;
  const WNDPROC previous = it->second;
  it->second = proc;
  return previous;
}

intptr_t WindowProcedures::Call(WNDPROC proc, WindowHandle window, uint32_t message,
                                uintptr_t wParam, intptr_t lParam) {
  auto it = procs_.find(proc);
  if (it == procs_.end()) return 0;
  // A copy: the procedure may replace procedures, or unload its window, while it runs.
  const WindowProc f = it->second;
  return f(window, message, wParam, lParam);
}

intptr_t WindowProcedures::Send(WindowHandle window, uint32_t message, uintptr_t wParam,
                                intptr_t lParam) {
  const WNDPROC proc = Get(window);
  return proc == 0 ? 0 : Call(proc, window, message, wParam, lParam);
}

}  // namespace varnok::platform
