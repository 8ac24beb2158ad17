// The skin control's mouse and keys: caption buttons that light up, press and click, the
// system menu from the icon and the right button, dragging the title, and the two grips
// that resize the parent.
#include "platform/Keys.h"
#include "skin/CaptionButtons.h"
#include "skin/Layout.h"
#include "skin/ThemeColors.h"
#include "skin/Trap.h"
#include "skin/zrForms.h"

namespace varnok::skin {
namespace {

// The smallest size a grip drag leaves: 135 pixels wide, the title bar plus 20 high.
inline constexpr int32_t kMinDragX = 130;
// With kDragMargin these give the limits named above: 130 + 5 = 135 pixels wide, and the title bar
// plus 15 + 5 = 20 high.
inline constexpr int32_t kMinDragBelowTitle = 15;
inline constexpr int32_t kDragMargin = 5;
// Passed as the default item of each system menu popup.
inline constexpr int16_t kCloseItem = 4;

}  // namespace

TwipsRect zrForms::GripRect(Grip grip) {
  // The parent's client size in pixels, by integer division of twips.
  const int32_t width = host_.ParentScaleWidth() / host_.TwipsPerPixelX();
  const int32_t height = host_.ParentScaleHeight() / host_.TwipsPerPixelY();
  const int32_t top = s_.m_lngTopHeight;
  // For a client of 400 by 300 pixels with top height 31, the right grip sits at x 396 from y 40
  // and is 3 wide and 259 high; the bottom grip sits at 4, 296 and is 392 wide and 3 high.
  if (grip == Grip::Right) return {width - 4, top + 9, 3, height - (top + 10)};
  return {4, height - 4, width - 8, 3};
}

void zrForms::PlaceGrips() {
  const int32_t x = host_.TwipsPerPixelX();
  const int32_t y = host_.TwipsPerPixelY();
  for (Grip grip : {Grip::Right, Grip::Bottom}) {
    const TwipsRect r = GripRect(grip);
    // GripRect is in pixels and the host places grips in twips, so each value is scaled by the
    // twips per pixel.
    host_.PlaceGrip(grip, {r.Left * x, r.Top * y, r.Width * x, r.Height * y});
    host_.PaintGrip(grip, s_.m_lngTitleDark);
  }
}

void zrForms::UserControl_Click() {
  if (events_.Click) events_.Click();
}

void zrForms::UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) {
  Trap(procedures::UserControl_MouseDown, [&] {
    s_.m_intMouseButton = Button;
    // A press on a lit button draws it pressed and remembers it, so MouseUp can tell a click from
    // a release elsewhere.
    if (Button == vbLeftButton && s_.m_intHotButton != -1) {
      host_.DrawCaptionBtns(kCaptionBtnPressed, s_.m_intHotButton);
      s_.m_intPressedButton = s_.m_intHotButton;
    }
    // The icon drops the system menu down below itself.
    if (Button == vbLeftButton && Y < s_.m_lngTopHeight && X > 2 && X < s_.IconSize + 8) {
      host_.PopupSystemMenu(3, s_.m_lngTopHeight, kCloseItem);
    }
    if (events_.MouseDown) events_.MouseDown(Button, Shift, X, Y);
  });
}

void zrForms::UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y) {
  Trap(procedures::UserControl_MouseMove, [&] { ControlMouseMove(Button, Shift, X, Y); });
}

void zrForms::ControlMouseMove(int16_t Button, int16_t Shift, float X, float Y) {
  // The event goes out before any state changes.
  if (events_.MouseMove) events_.MouseMove(Button, Shift, X, Y);
  // The grips are created on the first move, and m_blnGripsCreated keeps that to once.
  if (!s_.m_blnGripsCreated) {
    host_.CreateGrips();
    s_.m_blnGripsCreated = true;
    PlaceGrips();
  }
  // Kept for DblClick, which toggles the window state only over the title.
  s_.m_blnOverTitle = Y < s_.m_lngTopHeight;
  const int16_t hot = HitTestCaptionBtns(s_, RoundHalfEven(X), RoundHalfEven(Y));
  s_.m_intHotButton = hot;
  if (hot != -1) {
    host_.SetToolTip(s_.m_udtButtons[static_cast<size_t>(hot)].Tip);
    // Redraws only when the hot button changes, so moving within one button draws nothing.
    if (hot != s_.m_intLastHotButton) {
      if (s_.m_intLastHotButton != -1)
        host_.DrawCaptionBtns(kCaptionBtnNormal, s_.m_intLastHotButton);
      // Back over the pressed button it looks pressed again; another one stays as it is.
      if (s_.m_intPressedButton == -1) {
        host_.DrawCaptionBtns(kCaptionBtnHover, hot);
      } else if (s_.m_intPressedButton == hot) {
        host_.DrawCaptionBtns(kCaptionBtnPressed, hot);
      }
      host_.SetPointer(platform::MousePointer::Hand);
      s_.m_intLastHotButton = hot;
    }
    // Over a button, no resize or move starts.
    return;
  }
  host_.SetToolTip("");
  if (s_.m_intLastHotButton != -1) {
    host_.SetPointer(platform::MousePointer::Default);
    host_.DrawCaptionBtns(kCaptionBtnNormal, s_.m_intLastHotButton);
    s_.m_intLastHotButton = -1;
  }
  // A maximised parent neither resizes nor moves.
  if (s_.WindowState == vbMaximized) return;
  if ((Button & vbLeftButton) == 0) return;
  // A grip's MouseDown sets m_intResizeMode, and the grip's moves are forwarded here.
  if (s_.m_intResizeMode != platform::MousePointer::Default) {
    ResizeDrag(X, Y);
    return;
  }
  // No move while a button is held, below the title, or when the window isn't moveable.
  if (s_.m_intPressedButton != -1 || Y >= s_.m_lngTopHeight || !s_.m_blnMoveable) return;
  const CaptionButton& leftmost = s_.m_udtButtons[static_cast<size_t>(s_.m_intLastButton)];
  // Nothing happens from the leftmost button's left edge rightwards.
  if (leftmost.Visible && X >= leftmost.Left) return;
  // Returns after the window manager's move ends, so the parent's new place is read then and kept
  // as m_rcRestore.
  host_.StartParentMove();
  s_.m_rcRestore = host_.ParentRect();
}

void zrForms::ResizeDrag(float X, float Y) {
  // Below the minimum the size sticks at the limit and the grips hide; they show again after the
  // parent has moved.
  if (X < kMinDragX) {
    X = kMinDragX;
    host_.ShowGrips(false);
  }
  const int32_t minY = s_.m_lngTopHeight + kMinDragBelowTitle;
  if (Y < minY) {
    Y = static_cast<float>(minY);
    host_.ShowGrips(false);
  }
  TwipsRect parent = host_.ParentRect();
  if (s_.m_intResizeMode == platform::MousePointer::SizeNS ||
      s_.m_intResizeMode == platform::MousePointer::SizeNWSE) {
    // The new size is the pointer plus the 5-pixel margin, in twips: Y 200 at 15 twips per pixel
    // gives 205 * 15 = 3075.
    parent.Height = RoundHalfEven((Y + kDragMargin) * host_.TwipsPerPixelY());
  }
  if (s_.m_intResizeMode == platform::MousePointer::SizeWE ||
      s_.m_intResizeMode == platform::MousePointer::SizeNWSE) {
    parent.Width = RoundHalfEven((X + kDragMargin) * host_.TwipsPerPixelX());
  }
  host_.MoveParent(parent);
  host_.ShowGrips(true);
}

void zrForms::UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y) {
  Trap(procedures::UserControl_MouseUp, [&] {
    // Any release ends a grip resize.
    s_.m_intResizeMode = platform::MousePointer::Default;
    if (events_.MouseUp) events_.MouseUp(Button, Shift, X, Y);
    const int16_t hot = s_.m_intHotButton;
    if (Button == vbLeftButton && hot != -1) {
      // Released over the button it was pressed on: a click. Over another: no click.
      if (s_.m_intPressedButton == hot || s_.m_intPressedButton == -1) {
        if (hot == 0) {
          if (events_.zrCloseClick) events_.zrCloseClick();
          // The zrCloseClick handler runs before the parent unloads.
          Close();
        } else if (hot == 1) {
          zrWindowState(false);
        } else {
          Minimise();
        }
      } else {
        // On a release over a different button, that button returns to its hover look.
        host_.DrawCaptionBtns(kCaptionBtnHover, hot);
      }
    }
    // The press ends whichever mouse button is released.
    s_.m_intPressedButton = -1;
    if (Button == vbRightButton && Y < s_.m_lngTopHeight) {
      const CaptionButton& leftmost = s_.m_udtButtons[static_cast<size_t>(s_.m_intLastButton)];
      // A right click over the caption buttons brings up no menu.
      if (leftmost.Visible && X >= leftmost.Left) return;
      host_.PopupSystemMenu(RoundHalfEven(X), RoundHalfEven(Y), kCloseItem);
    }
  });
}

void zrForms::UserControl_DblClick() {
  Trap(procedures::UserControl_DblClick, [&] {
    // Toggles only when there is a maximise button and the double click is a left one over the
    // title.
    if (s_.m_udtButtons[1].Visible && s_.m_intMouseButton == vbLeftButton && s_.m_blnOverTitle) {
      zrWindowState(false);
    }
    if (events_.DblClick) events_.DblClick();
    // Cleared, so the next double click needs a new MouseDown to set the button.
    s_.m_intMouseButton = 0;
  });
}

void zrForms::UserControl_KeyDown(int16_t KeyCode, int16_t Shift) {
  Trap(procedures::UserControl_KeyDown, [&] {
    // Alt+F4 closes only when a close button is shown; the mask test lets other modifiers be held
    // too.
    if (s_.m_udtButtons[0].Visible && KeyCode == vbKeyF4 && (Shift & vbAltMask) != 0) {
      host_.UnloadParent();
    }
  });
}

void zrForms::GripMouseDown(Grip grip) {
  // The grip's current pointer, set during its MouseMove, picks the resize directions.
  if (s_.WindowState != vbMaximized) s_.m_intResizeMode = host_.GripPointer(grip);
}

void zrForms::GripMouseMove(Grip grip, int16_t Button, int16_t Shift, float X, float Y) {
  const char* procedure =
      grip == Grip::Right ? procedures::m_picRight_MouseMove : procedures::m_picBottom_MouseMove;
  Trap(procedure, [&] {
    if (s_.WindowState == vbMaximized) {
      host_.SetGripPointer(grip, platform::MousePointer::Default);
    } else if (s_.BorderStyle == 1) {
      // Near the lower right corner a grip resizes both ways.
      platform::MousePointer shape = platform::MousePointer::Default;
      if (grip == Grip::Bottom) {
        // Within 15 pixels of the control's right edge, the bottom grip resizes both ways.
        shape = X > host_.ControlWidth() - 15 ? platform::MousePointer::SizeNWSE
                                              : platform::MousePointer::SizeNS;
      } else {
        // The right grip's Y is relative to the grip, which starts below the title bar: with a
        // control 300 high and a top of 31, it turns diagonal beyond 249.
        shape = Y > host_.ControlHeight() - s_.m_lngTopHeight - 20
                    ? platform::MousePointer::SizeNWSE
                    : platform::MousePointer::SizeWE;
      }
      host_.SetGripPointer(grip, shape);
    }
    if (s_.m_intResizeMode != platform::MousePointer::Default) {
      // Adding the grip's offset turns grip coordinates into control pixels, so ResizeDrag sees
      // them as a move over the control.
      const TwipsRect at = GripRect(grip);
      UserControl_MouseMove(Button, Shift, X + static_cast<float>(at.Left),
                            Y + static_cast<float>(at.Top));
    }
  });
}

void zrForms::GripMouseUp() {
  s_.m_intResizeMode = platform::MousePointer::Default;
}

void zrForms::Minimise() {
  // The minimise button is lit when it is clicked, so it is drawn normal before the parent
  // minimises.
  if (s_.m_intLastHotButton != -1) host_.DrawCaptionBtns(kCaptionBtnNormal, s_.m_intLastHotButton);
  s_.m_intLastHotButton = -1;
  host_.SetParentWindowState(vbMinimized);
}

void zrForms::Close() {
  // No message may be handled while the parent unloads.
  s_.m_blnAlive = false;
  host_.UnloadParent();
}

void zrForms::ParentUnloadCancelled() {
  // The parent stays, so messages are handled again.
  s_.m_blnAlive = true;
}

void zrForms::mnuSyst_Click(int16_t Index) {
  Trap(procedures::mnuSyst_Click, [&] {
    const MenuChoice choice = menu_.Choose(Index);
    // A fault from the menu is logged and no action is taken.
    if (choice.fault) {
      Report(log_, *choice.fault);
      return;
    }
    switch (choice.action) {
      case MenuAction::ToggleWindowState:
        zrWindowState(false);
        break;
      case MenuAction::Minimise:
        Minimise();
        break;
      case MenuAction::Close:
        Close();
        break;
      case MenuAction::MenuItemSelected:
        if (events_.MenuItemSelected) events_.MenuItemSelected(choice.Index, choice.Caption);
        break;
      case MenuAction::None:
        break;
    }
  });
}

}  // namespace varnok::skin
