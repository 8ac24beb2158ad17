// The skin control worn by a form of the program: the control covers the form's whole client
// area, draws on the form's surface, takes the mouse input of that surface and moves, resizes
// and closes the form. The two resize grips are strips of the surface along the right and
// bottom edges that take the mouse before the control does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DrawnFrame.h"
#include "platform/Platform.h"
#include "skin/ErrorLog.h"
#include "skin/Grips.h"
#include "skin/HookEngine.h"
#include "skin/Host.h"
#include "skin/TitleBar.h"
#include "skin/zrForms.h"

namespace varnok::skin {

class FormHost final : public Host {
 public:
  // Puts the control on the loaded form, on its drawn frame, and reads its properties from
  // `properties` (the property bag's text form). The form must outlive this object.
  FormHost(platform::Platform& platform, platform::Form& form, platform::DrawnFrame& frame,
           const platform::FormLayout& layout, std::string_view properties);
  ~FormHost() override;
  FormHost(const FormHost&) = delete;
  FormHost& operator=(const FormHost&) = delete;

  zrForms& Control() { return control_; }
  const zrForms& Control() const { return control_; }

  // The form's events for the control.
  void MouseDown(int button, int shift, int x, int y);
  void MouseMove(int button, int shift, int x, int y);
  void MouseUp(int button, int shift, int x, int y);
  void DblClick();
  void Resized();
  // True when the item was one of the system menu's ("mnuSyst(N)").
  bool MenuClick(std::string_view item);
  // The form's unload handler cancelled the unload: the form and this control stay.
  void UnloadCancelled();

  // Host.
  platform::WindowHandle ParentWindow() override;
  std::string ParentCaption() override;
  bool ParentHasIcon() override;
  TwipsRect ParentRect() override;
  void MoveParent(const TwipsRect& rect) override;
  int32_t ParentScaleWidth() override;
  int32_t ParentScaleHeight() override;
  int32_t ParentWindowState() override;
  void SetParentWindowState(int32_t state) override;
  bool ParentStartsCentred() override;
  void RepaintParent() override;
  void UnloadParent() override;
  void StartParentMove() override;
  int32_t TwipsPerPixelX() override;
  int32_t TwipsPerPixelY() override;
  int32_t ScreenWidth() override;
  int32_t ScreenHeight() override;
  Rect DesktopWorkArea() override;
  int32_t ControlWidth() override;
  int32_t ControlHeight() override;
  void MoveControl(const TwipsRect& rect) override;
  void SetBackColor(uint32_t color) override;
  double TextHeight(std::string_view text) override;
  void RedrawFromPainted() override;
  void SetPointer(platform::MousePointer shape) override;
  void SetToolTip(std::string_view text) override;
  std::vector<ParentControl> ParentControls() override;
  void SetControlGraphical(size_t index) override;
  void SetControlBackColor(size_t index, uint32_t color) override;
  void CreateGrips() override;
  void PlaceGrip(Grip grip, const TwipsRect& rect) override;
  void PaintGrip(Grip grip, uint32_t color) override;
  void ShowGrips(bool visible) override;
  platform::MousePointer GripPointer(Grip grip) override;
  void SetGripPointer(Grip grip, platform::MousePointer shape) override;
  void PopupSystemMenu(int32_t x, int32_t y, int16_t defaultItem) override;
  void DrawTitleBarInitial() override;
  void DrawTitleBar() override;
  void DrawCaptionBtns(int16_t look, int16_t index) override;
  void TrackMouseLeave() override;
  void HookWindows(const std::vector<uint32_t>& controlMessages,
                   const std::vector<uint32_t>& parentMessages) override;
  void UnhookWindows() override;

 private:
  // One control of the form, for recolouring.
  struct ParentControlOf {
    std::string id;
    platform::ControlKind kind;
  };
  Surface DrawingSurface();
  // Grips sit above the control's drawing: painted again after every drawing of it.
  void PaintGrips();
  void Shown();
  // The pointer of the part of the surface under the mouse: a grip's or the control's.
  void ApplyPointer(platform::MousePointer shape);

  platform::Platform& platform_;
  platform::Form& form_;
  platform::DrawnFrame& frame_;
  std::string caption_;
  bool startsCentred_;
  std::vector<ParentControlOf> controls_;
  ErrorLog log_;
  HookEngine hooks_;
  TitleBarPaint paint_;
  uint32_t backColor_ = 0;
  Grips grips_;
  std::optional<Grip> gripDrag_;  // the grip the left button went down on
  std::optional<Grip> overGrip_;
  platform::MousePointer pointer_ = platform::MousePointer::Default;       // the control's own
  platform::MousePointer shownPointer_ = platform::MousePointer::Default;  // what the surface shows
  int32_t width_ = 0, height_ = 0;  // the control's size at its last Resize
  zrForms control_;
};

}  // namespace varnok::skin
