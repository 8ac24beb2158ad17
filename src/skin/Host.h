// What the skin control asks of the window it sits on and of the desktop: the parent's
// caption, place and state, the controls around it, the two resize grips, the pointer, the
// system menu, and the drawing of the title bar. Positions of the parent are twips; positions
// inside the control are pixels. The glue that puts a control on a real or simulated window
// implements it; the control's logic knows nothing else of the window. The program's windows
// that wear it have no frame of the window manager's, stay out of the task list, move, get
// leave notifications and hold no control inside it; nothing is asked about those.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Forms.h"
#include "platform/Messages.h"
#include "skin/Layout.h"
#include "skin/State.h"

namespace varnok::skin {

// Window states of the parent and of the WindowState property.
inline constexpr int32_t vbNormal = 0;
inline constexpr int32_t vbMinimized = 1;
inline constexpr int32_t vbMaximized = 2;

enum class Grip { Right, Bottom };

// One control of the parent window other than the skin control, as recolouring sees it.
struct ParentControl {
  std::string name;
  uint32_t backColor = 0;
  bool isButton = false;
};

class Host {
 public:
  virtual ~Host() = default;

  // The parent window.
  virtual platform::WindowHandle ParentWindow() = 0;
  virtual std::string ParentCaption() = 0;
  virtual bool ParentHasIcon() = 0;
  virtual TwipsRect ParentRect() = 0;
  virtual void MoveParent(const TwipsRect& rect) = 0;
  virtual int32_t ParentScaleWidth() = 0;  // the client area, twips
  virtual int32_t ParentScaleHeight() = 0;
  virtual int32_t ParentWindowState() = 0;
  virtual void SetParentWindowState(int32_t state) = 0;
  // The parent's start-up position is centre-screen.
  virtual bool ParentStartsCentred() = 0;
  virtual void RepaintParent() = 0;
  virtual void UnloadParent() = 0;
  // Hands the parent to the window manager's own move loop (WM_NCLBUTTONDOWN with
  // HTCAPTION after the mouse capture is released); returns when the move is over.
  virtual void StartParentMove() = 0;

  // The desktop.
  virtual int32_t TwipsPerPixelX() = 0;
  virtual int32_t TwipsPerPixelY() = 0;
  virtual int32_t ScreenWidth() = 0;  // twips
  virtual int32_t ScreenHeight() = 0;
  // The work area in pixels (left, top, right, bottom).
  virtual Rect DesktopWorkArea() = 0;

  // The control itself.
  virtual int32_t ControlWidth() = 0;  // pixels
  virtual int32_t ControlHeight() = 0;
  virtual void MoveControl(const TwipsRect& rect) = 0;  // in the parent, twips
  virtual void SetBackColor(uint32_t color) = 0;
  // The height of the text in the control's font, pixels.
  virtual double TextHeight(std::string_view text) = 0;
  // Shows what has been painted so far (the control keeps its drawing).
  virtual void RedrawFromPainted() = 0;
  // Over a caption button the control shows its own image (MousePointer::Hand).
  virtual void SetPointer(platform::MousePointer shape) = 0;
  virtual void SetToolTip(std::string_view text) = 0;

  // The parent's other controls, and their recolouring by index into that list.
  virtual std::vector<ParentControl> ParentControls() = 0;
  virtual void SetControlGraphical(size_t index) = 0;
  virtual void SetControlBackColor(size_t index, uint32_t color) = 0;

  // The two resize grips "m_picRight" and "m_picBottom" on the parent.
  virtual void CreateGrips() = 0;
  virtual void PlaceGrip(Grip grip, const TwipsRect& rect) = 0;
  virtual void PaintGrip(Grip grip, uint32_t color) = 0;
  virtual void ShowGrips(bool visible) = 0;
  virtual platform::MousePointer GripPointer(Grip grip) = 0;
  virtual void SetGripPointer(Grip grip, platform::MousePointer shape) = 0;

  // The system menu pops up at a point of the control with one item in bold.
  virtual void PopupSystemMenu(int32_t x, int32_t y, int16_t defaultItem) = 0;

  // Drawing of the title bar, frame and caption buttons (bound to the title bar's painter).
  virtual void DrawTitleBarInitial() = 0;
  virtual void DrawTitleBar() = 0;
  // `look` is one of kCaptionBtnNormal, kCaptionBtnHover, kCaptionBtnPressed.
  virtual void DrawCaptionBtns(int16_t look, int16_t index) = 0;

  // Asks for the next leave notification.
  virtual void TrackMouseLeave() = 0;
  // Hooks the control's window and the parent for these messages, each handled after the
  // window's own procedure; UnhookWindows removes every hook.
  virtual void HookWindows(const std::vector<uint32_t>& controlMessages,
                           const std::vector<uint32_t>& parentMessages) = 0;
  virtual void UnhookWindows() = 0;
};

}  // namespace varnok::skin
