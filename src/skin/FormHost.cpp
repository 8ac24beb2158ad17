/*
 * Adapts one loaded form to the skin control. The constructor lists the form's controls, parses
 * the property text, hands the control its properties and raises its first Resize; the destructor
 * ends it with Terminate. Form events arrive through MouseDown, MouseMove and the rest, and the
 * resize grips take the mouse before the control, a grip drag keeping its grip until the left
 * button comes up. The Host methods the control calls convert its twips to the surface's pixels,
 * draw on the frame's surface, repaint the grips over each drawing and then show it. Two pointer
 * fields, the control's own and the one shown, let the surface be told only of a real change.
 */
#include "skin/FormHost.h"

#include <variant>

#include "platform/Canvas.h"
#include "platform/Keys.h"
#include "platform/Messages.h"
#include "platform/Theme.h"
#include "skin/CaptionButtons.h"
#include "skin/SystemMenuItems.h"

namespace varnok::skin {
namespace {

inline constexpr uint32_t kButtonFace = platform::kSystemColorFlag | platform::COLOR_BTNFACE;
inline constexpr uint32_t kWindowBackground = platform::kSystemColorFlag | platform::COLOR_WINDOW;

// Boxes take the window colour, everything else the button face, as the toolkit's defaults.
uint32_t DefaultBackColor(platform::ControlKind kind) {
  switch (kind) {
    case platform::ControlKind::TextBox:
    case platform::ControlKind::ComboBox:
    case platform::ControlKind::ListBox:
      return kWindowBackground;
    default:
      return kButtonFace;
  }
}

}  // namespace

// Members are built in declaration order and control_ is declared last, so the log, the hooks and
// the grips already exist when it is built with a reference to this host.
FormHost::FormHost(platform::Platform& platform, platform::Form& form, platform::DrawnFrame& frame,
                   const platform::FormLayout& layout, std::string_view properties)
    : platform_(platform),
      form_(form),
      frame_(frame),
      caption_(layout.caption),
      startsCentred_(layout.startsCentred),
      log_(platform.boxes, platform.process),
      hooks_(platform.ownWindows, platform.boxes, platform.log),
      control_(*this, platform.theme, platform.process, log_) {
  for (const platform::ControlLayout& c : layout.controls) controls_.push_back({c.Id(), c.kind});
  // The size recorded here is the one the first Resize sees, so Resized reacts only to a later
  // change.
  width_ = ControlWidth();
  height_ = ControlHeight();
  const auto bag = PropertyBag::Parse(properties);
  // A parse error is logged and shown with number 380, its line and its reason, and the control
  // then reads an empty bag, so it is still given properties.
  if (const auto* error = std::get_if<BagError>(&bag)) {
    // The bag is compiled into the program: a broken one is the program's own fault.
    log_.LogError(
        true, "380",
        "Invalid property value: line " + std::to_string(error->line) + ": " + error->reason,
        "zrForms", "UserControl_ReadProperties");
    control_.UserControl_ReadProperties(PropertyBag{});
  } else {
    control_.UserControl_ReadProperties(std::get<PropertyBag>(bag));
  }
  // Sited on its window, the control gets its first Resize.
  control_.UserControl_Resize();
}

FormHost::~FormHost() {
  control_.UserControl_Terminate();
}

// The form's events.

void FormHost::MouseDown(int button, int shift, int x, int y) {
  if (button == vbLeftButton) {
    // A left press inside a grip starts a drag: the grip is kept so later moves and the release go
    // to it even after the mouse leaves its strip.
    if (const auto grip = grips_.At(x, y)) {
      gripDrag_ = grip;
      control_.GripMouseDown(*grip);
      return;
    }
  }
  control_.UserControl_MouseDown(static_cast<int16_t>(button), static_cast<int16_t>(shift),
                                 static_cast<float>(x), static_cast<float>(y));
}

void FormHost::MouseMove(int button, int shift, int x, int y) {
  // During a drag the pressed grip takes every move wherever the mouse is; otherwise the grip
  // under the mouse, if any. Coordinates are passed relative to that grip's corner: x 500 over a
  // grip whose left is 490 arrives as 10.
  const std::optional<Grip> grip = gripDrag_ ? gripDrag_ : grips_.At(x, y);
  overGrip_ = grip;
  if (grip) {
    control_.GripMouseMove(*grip, static_cast<int16_t>(button), static_cast<int16_t>(shift),
                           static_cast<float>(x - grips_.Left(*grip)),
                           static_cast<float>(y - grips_.Top(*grip)));
    ApplyPointer(grips_.Pointer(*grip));
    return;
  }
  // Outside the grips the control's own pointer comes back before the control sees the move, so a
  // SetPointer made in its handler is the one left showing.
  ApplyPointer(pointer_);
  control_.UserControl_MouseMove(static_cast<int16_t>(button), static_cast<int16_t>(shift),
                                 static_cast<float>(x), static_cast<float>(y));
}

void FormHost::MouseUp(int button, int shift, int x, int y) {
  // The release ending a grip drag goes only to the grip: the control gets neither MouseUp nor
  // Click for it.
  if (gripDrag_ && button == vbLeftButton) {
    gripDrag_.reset();
    control_.GripMouseUp();
    return;
  }
  control_.UserControl_MouseUp(static_cast<int16_t>(button), static_cast<int16_t>(shift),
                               static_cast<float>(x), static_cast<float>(y));
  // Click follows every left release that did not end a grip drag, wherever the mouse is.
  if (button == vbLeftButton) control_.UserControl_Click();
}

void FormHost::DblClick() {
  control_.UserControl_DblClick();
}

void FormHost::Resized() {
  const int32_t width = ControlWidth();
  const int32_t height = ControlHeight();
  // Equal sizes end here, so a MoveControl call, which routes here, does nothing when the form has
  // kept its size.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  // Drawing is kept across resizes: the frame and shadow drawn for the old size would stay
  // inside the new one. The whole control is drawn anew, its Resize included.
  control_.Refresh(true);
}

bool FormHost::MenuClick(std::string_view item) {
  const std::optional<int16_t> index = SystemMenuIndex(item);
  // False leaves items outside the system menu to the form's own handling.
  if (!index) return false;
  control_.mnuSyst_Click(*index);
  return true;
}

void FormHost::UnloadCancelled() {
  control_.ParentUnloadCancelled();
}

// The parent window.

platform::WindowHandle FormHost::ParentWindow() {
  return form_.Handle();
}
std::string FormHost::ParentCaption() {
  return caption_;
}
bool FormHost::ParentHasIcon() {
  // An icon handle of 0 means the form has none.
  return form_.Icon() != 0;
}

TwipsRect FormHost::ParentRect() {
  const platform::FormRect r = form_.Rect();
  return {r.left, r.top, r.width, r.height};
}

void FormHost::MoveParent(const TwipsRect& rect) {
  form_.Move(rect.Left, rect.Top, rect.Width, rect.Height);
}

// The scale size reported is the form's rectangle size, the same width and height ParentRect
// gives.
int32_t FormHost::ParentScaleWidth() {
  return form_.Rect().width;
}
int32_t FormHost::ParentScaleHeight() {
  return form_.Rect().height;
}

// The desktop reports minimised or normal; maximised is the control's own state.
int32_t FormHost::ParentWindowState() {
  return form_.WindowState();
}

void FormHost::SetParentWindowState(int32_t state) {
  // Any state other than minimised, maximised included, puts the form in its normal state.
  form_.SetWindowState(state == vbMinimized ? platform::vbMinimized : platform::vbNormal);
}

bool FormHost::ParentStartsCentred() {
  return startsCentred_;
}
void FormHost::RepaintParent() {
  frame_.ShowSurface();
}

// Posted, not called: the form, and this control with it, may go while the close runs, and
// the control's procedure that asked for it is still on the stack.
void FormHost::UnloadParent() {
  platform_.desktopWindows.PostMessage(form_.Handle(), platform::WM_CLOSE, 0, 0);
}

void FormHost::StartParentMove() {
  frame_.StartMove();
}

// The desktop.

int32_t FormHost::TwipsPerPixelX() {
  return platform_.screen.TwipsPerPixelX();
}
int32_t FormHost::TwipsPerPixelY() {
  return platform_.screen.TwipsPerPixelY();
}
int32_t FormHost::ScreenWidth() {
  return platform_.screen.ScreenWidth();
}
int32_t FormHost::ScreenHeight() {
  return platform_.screen.ScreenHeight();
}

// A desktop that names no work area lends the whole screen.
Rect FormHost::DesktopWorkArea() {
  // The work area comes in pixels as left, top, right, bottom; the fallback converts the screen's
  // twips, so 19200 twips at 15 per pixel gives a right edge of 1280.
  if (const auto area = platform_.screen.GetWorkArea()) {
    return {area->left, area->top, area->right, area->bottom};
  }
  return {0, 0, ScreenWidth() / TwipsPerPixelX(), ScreenHeight() / TwipsPerPixelY()};
}

// The control itself: always the form's whole client area.

int32_t FormHost::ControlWidth() {
  // Twips become pixels by integer division: 4500 twips at 15 per pixel give 300, and so do 4510.
  return form_.Rect().width / TwipsPerPixelX();
}
int32_t FormHost::ControlHeight() {
  return form_.Rect().height / TwipsPerPixelY();
}

// The control follows the client area by itself; a new size raises its Resize.
void FormHost::MoveControl(const TwipsRect&) {
  Resized();
}

// Setting the background clears what was drawn, as with any persistent drawing.
void FormHost::SetBackColor(uint32_t color) {
  backColor_ = color;
  // Filling the whole surface wipes whatever the control drew, so the grips are painted again on
  // top before the surface is shown.
  frame_.Surface().FillRect(0, 0, ControlWidth(), ControlHeight(), color);
  PaintGrips();
  frame_.ShowSurface();
}

double FormHost::TextHeight(std::string_view text) {
  return frame_.Surface().TextHeight(text);
}
void FormHost::RedrawFromPainted() {
  frame_.ShowSurface();
}

void FormHost::SetPointer(platform::MousePointer shape) {
  pointer_ = shape;
  // While the mouse is over a grip, the grip's pointer stays shown; the control's shape is only
  // stored, and MouseMove applies it once the mouse leaves the grip.
  if (!overGrip_) ApplyPointer(shape);
}

void FormHost::SetToolTip(std::string_view text) {
  frame_.SetSurfaceToolTip(text);
}

std::vector<ParentControl> FormHost::ParentControls() {
  std::vector<ParentControl> controls;
  for (const ParentControlOf& c : controls_) {
    // Each form control gets its kind's default back colour and a flag for buttons; its position
    // in this list is the index SetControlGraphical and SetControlBackColor take.
    controls.push_back({c.id, DefaultBackColor(c.kind), c.kind == platform::ControlKind::Button});
  }
  return controls;
}

void FormHost::SetControlGraphical(size_t index) {
  // An index past the list throws std::out_of_range from at().
  form_.SetGraphical(controls_.at(index).id);
}

void FormHost::SetControlBackColor(size_t index, uint32_t color) {
  form_.SetBackColor(controls_.at(index).id, color);
}

// The grips.

void FormHost::CreateGrips() {
  grips_.Create();
}

void FormHost::PlaceGrip(Grip grip, const TwipsRect& rect) {
  // The grip's rectangle arrives in twips and is kept in pixels, each value divided by its own
  // axis's twips per pixel and truncated.
  grips_.Place(grip, rect.Left / TwipsPerPixelX(), rect.Top / TwipsPerPixelY(),
               rect.Width / TwipsPerPixelX(), rect.Height / TwipsPerPixelY());
}

void FormHost::PaintGrip(Grip grip, uint32_t color) {
  grips_.SetColor(grip, color);
  PaintGrips();
  frame_.ShowSurface();
}

void FormHost::ShowGrips(bool visible) {
  // Paints only when SetVisible returns true and the grips are to be shown; hiding them paints
  // nothing here.
  if (grips_.SetVisible(visible) && visible) {
    PaintGrips();
    frame_.ShowSurface();
  }
}

platform::MousePointer FormHost::GripPointer(Grip grip) {
  return grips_.Pointer(grip);
}

void FormHost::SetGripPointer(Grip grip, platform::MousePointer shape) {
  grips_.SetPointer(grip, shape);
  // The new shape is applied at once only when the mouse is over that very grip.
  if (overGrip_ == grip) ApplyPointer(shape);
}

void FormHost::PaintGrips() {
  grips_.Paint(frame_.Surface());
}

void FormHost::ApplyPointer(platform::MousePointer shape) {
  // The frame is told only of a change, which holds as long as every shape reaches the surface
  // through here.
  if (shape == shownPointer_) return;
  shownPointer_ = shape;
  frame_.SetSurfacePointer(shape);
}

// The system menu.

void FormHost::PopupSystemMenu(int32_t x, int32_t y, int16_t defaultItem) {
  frame_.PopupItems(kSystemMenuName, SystemMenuItems(control_.menu(), defaultItem), x, y);
}

// Drawing.

Surface FormHost::DrawingSurface() {
  // A new surface is built for each drawing, so its width and height follow the form's current
  // size; its pointer callback goes through SetPointer, so a grip under the mouse keeps its
  // pointer.
  return Surface{frame_.Surface(), log_,
                 ControlWidth(),   ControlHeight(),
                 backColor_,       [this] { SetPointer(platform::MousePointer::Default); }};
}

void FormHost::Shown() {
  PaintGrips();
  frame_.ShowSurface();
}

void FormHost::DrawTitleBarInitial() {
  // Shown repaints the grips over the fresh title bar before the surface is shown.
  skin::DrawTitleBarInitial(control_.state(), paint_, DrawingSurface(), form_.Icon());
  Shown();
}

void FormHost::DrawTitleBar() {
  skin::DrawTitleBar(control_.state(), paint_, DrawingSurface(), caption_);
  Shown();
}

void FormHost::DrawCaptionBtns(int16_t look, int16_t index) {
  skin::DrawCaptionBtns(control_.state(), DrawingSurface(), look, control_.state().m_lngTitleDark,
                        index);
  frame_.ShowSurface();
}

// Leave notifications and hooks.

void FormHost::TrackMouseLeave() {
  frame_.TrackSurfaceLeave();
}

void FormHost::HookWindows(const std::vector<uint32_t>& controlMessages,
                           const std::vector<uint32_t>& parentMessages) {
  // Each window gets one subclass callback that hands every hooked message to the control, flagged
  // by whether it came from the form, and each listed message is registered with MsgWhen::After.
  const auto hook = [this](platform::WindowHandle window, const std::vector<uint32_t>& messages,
                           bool fromParent) {
    hooks_.sc_Subclass(window, 0,
                       [this, fromParent](bool, bool&, intptr_t&, platform::WindowHandle,
                                          uint32_t message, uintptr_t wParam, intptr_t, intptr_t&) {
                         control_.OnHookedMessage(fromParent, message, wParam);
                       });
    for (uint32_t message : messages) {
      hooks_.sc_AddMsg(window, static_cast<int32_t>(message), MsgWhen::After);
    }
  };
  // The drawing surface is hooked for the control's list and the form's window for the parent
  // list.
  hook(frame_.SurfaceHandle(), controlMessages, false);
  hook(form_.Handle(), parentMessages, true);
}

void FormHost::UnhookWindows() {
  // Ends the subclassing of both hooked windows through the hook engine.
  hooks_.sc_Terminate();
}

}  // namespace varnok::skin
