/*
 * Keeps three maps: each window's own procedure, each window's current procedure, and each
 * handed-out address with its callable. AddForm and AddSurface register a window's own procedure
 * through AddOwn. Set swaps the current one for any address from AddressOf, Call runs the callable
 * behind an address, and Send calls the window's current one.
 */
#include "platform/WindowProcedures.h"

#include <utility>

#include "platform/Keys.h"
#include "platform/Messages.h"

namespace varnok::platform {

namespace {

// Buttons and shift keys of a mouse message's wParam, as the mouse events count them.
int Buttons(uintptr_t wParam) {
  // Each MK_ flag present maps to its vb button bit, so a move with left and right held gives
  // vbLeftButton | vbRightButton.
  return (wParam & MK_LBUTTON ? vbLeftButton : 0) | (wParam & MK_RBUTTON ? vbRightButton : 0) |
         (wParam & MK_MBUTTON ? vbMiddleButton : 0);
}

int Shift(uintptr_t wParam) {
  return (wParam & MK_SHIFT ? vbShiftMask : 0) | (wParam & MK_CONTROL ? vbCtrlMask : 0);
}

// The low 16 bits are read as signed, so positions left of or above the window come out negative:
// lParam 0x0005FFFF gives X -1 and Y 5.
int X(intptr_t lParam) {
  return static_cast<int16_t>(lParam & 0xFFFF);
}
int Y(intptr_t lParam) {
  return static_cast<int16_t>((lParam >> 16) & 0xFFFF);
}

}  // namespace

void WindowProcedures::AddForm(WindowHandle window, FormEvents& events) {
  AddOwn(window,
         [this, &events](WindowHandle, uint32_t message, uintptr_t wParam,
                         intptr_t lParam) -> intptr_t {
           if (message == WM_MOUSEMOVE) {
             // Pixels become twips with the screen's ratio at the time of this message: x 10 at 15
             // twips per pixel gives 150.
             events.Form_MouseMove(Buttons(wParam), Shift(wParam),
                                   double(X(lParam)) * screen_.TwipsPerPixelX(),
                                   double(Y(lParam)) * screen_.TwipsPerPixelY());
           } else if (message == WM_CLOSE) {
             events.Form_CloseRequest();
           } else if (message == WM_SIZE) {
             events.Form_Resize();
           }
           return 0;
         });
}

void WindowProcedures::AddSurface(WindowHandle surface, FormEvents& events) {
  AddOwn(surface,
         [&events](WindowHandle, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
           // Unlike the form, the surface reports raw pixels, and both double-click messages end
           // in the same Surface_DblClick.
           const int shift = Shift(wParam);
           switch (message) {
             case WM_MOUSEMOVE:
               events.Surface_MouseMove(Buttons(wParam), shift, X(lParam), Y(lParam));
               break;
             case WM_LBUTTONDOWN:
               events.Surface_MouseDown(vbLeftButton, shift, X(lParam), Y(lParam));
               break;
             case WM_RBUTTONDOWN:
               events.Surface_MouseDown(vbRightButton, shift, X(lParam), Y(lParam));
               break;
             case WM_LBUTTONUP:
               events.Surface_MouseUp(vbLeftButton, shift, X(lParam), Y(lParam));
               break;
             case WM_RBUTTONUP:
               events.Surface_MouseUp(vbRightButton, shift, X(lParam), Y(lParam));
               break;
             case WM_LBUTTONDBLCLK:
             case WM_RBUTTONDBLCLK:
               events.Surface_DblClick();
               break;
             default:
               break;
           }
           return 0;
         });
}

void WindowProcedures::AddOwn(WindowHandle window, WindowProc proc) {
  // The own procedure also becomes the current one, so a window added again loses any replacement
  // the logic had set.
  const WNDPROC own = AddressOf(std::move(proc));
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
  // Addresses start at 0x10000 and step by 0x10 (0x10000, 0x10010, ...), so none is 0, the value
  // Get, Set and Send use for none.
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
  // Only an address still registered can be installed; the previous one is returned so the caller
  // can chain to it through Call.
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
