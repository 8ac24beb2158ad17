// The skin control's window states: maximised means filling the desktop's work area, and
// restoring goes back to the rectangle the control keeps; and the messages of its own window
// and of the parent that it follows once hooked.
#include "platform/Keys.h"
#include "platform/Messages.h"
#include "skin/ThemeColors.h"
#include "skin/Trap.h"
#include "skin/zrForms.h"

namespace varnok::skin {

std::optional<TwipsRect> zrForms::TB_GetDesktopWorkArea() {
  std::optional<TwipsRect> area;
  Trap(procedures::TB_GetDesktopWorkArea, [&] {
    const Rect r = host_.DesktopWorkArea();
    const int32_t x = host_.TwipsPerPixelX();
    const int32_t y = host_.TwipsPerPixelY();
    area = TwipsRect{r.Left * x, r.Top * y, (r.Right - r.Left) * x, (r.Bottom - r.Top) * y};
  });
  return area;
}

void zrForms::MaximizeToWorkArea() {
  if (host_.ParentWindowState() == vbMaximized) return;
  // Without a work area the parent stays where it is.
  if (const auto area = TB_GetDesktopWorkArea()) host_.MoveParent(*area);
  if (s_.m_blnGripsCreated) host_.ShowGrips(true);
  host_.RepaintParent();
}

void zrForms::RestoreParent() {
  TwipsRect to = s_.m_rcRestore;
  if (host_.ParentStartsCentred()) {
    to.Left = RoundHalfEven((host_.ScreenWidth() - to.Width) / 2.0);
    to.Top = RoundHalfEven((host_.ScreenHeight() - to.Height) / 2.0);
  }
  host_.MoveParent(to);
}

void zrForms::zrWindowState(bool apply) {
  Trap(procedures::zrWindowState, [&] {
    if (s_.WindowState == vbMinimized) {
      s_.m_intLastHotButton = -1;
      host_.SetParentWindowState(vbMinimized);
      return;
    }
    // Toggling flips the state first; applying takes it as stored.
    if (!apply) s_.WindowState = s_.WindowState == vbMaximized ? vbNormal : vbMaximized;
    menu_.WindowStateApply(s_.WindowState);
    if (s_.WindowState == vbMaximized) {
      if (s_.m_blnGripsCreated) host_.ShowGrips(false);
      MaximizeToWorkArea();
    } else {
      RestoreParent();
    }
    MoveControlToClient();
  });
}

void zrForms::TrackMouseLeave() {
  Trap(procedures::TrackMouseLeave, [&] {
    if (s_.m_blnTrackMouse) host_.TrackMouseLeave();
  });
}

void zrForms::OnHookedMessage(bool fromParent, uint32_t message, uintptr_t wParam) {
  if (!s_.m_blnAlive) return;
  if (!fromParent) {
    if (message == WM_MOUSEMOVE && !s_.m_blnMouseIn) {
      s_.m_blnMouseIn = true;
      TrackMouseLeave();
    } else if (message == WM_MOUSELEAVE) {
      // Redrawing the title takes any hover face away.
      s_.m_blnMouseIn = false;
      host_.RedrawFromPainted();
      host_.DrawTitleBar();
    }
    return;
  }
  switch (message) {
    case WM_SYSCOMMAND:
      // The taskbar's close command closes like Alt+F4.
      if (wParam == SC_CLOSE) UserControl_KeyDown(vbKeyF4, vbAltMask);
      break;
    case WM_SETCURSOR:
      MoveControlToClient();
      if (s_.WindowState == vbNormal) s_.m_rcRestore = host_.ParentRect();
      break;
    case WM_MOVE:
      // A maximised window that was moved before any grip existed goes back to the work area.
      if (s_.WindowState == vbMaximized && !s_.m_blnGripsCreated && s_.MaxButton) {
        menu_.WindowStateApply(vbMaximized);
        MaximizeToWorkArea();
        MoveControlToClient();
      }
      break;
    case WM_ACTIVATE: {
      const uintptr_t how = wParam & 0xFFFF;
      if (how == 0) s_.m_blnActive = false;
      if (how == 1 || how == 2) s_.m_blnActive = true;
      SetThemeColor();
      Refresh(false);
      break;
    }
    case WM_SYSCOLORCHANGE:
      SetThemeColor();
      Refresh(true);
      break;
    default:
      break;
  }
}

}  // namespace varnok::skin
