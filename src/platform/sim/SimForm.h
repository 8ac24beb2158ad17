// A form of the simulated desktop: its controls are values in memory; a form with a drawn
// frame has a pixel surface with a window of its own for the mouse.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/DrawnFrame.h"
#include "platform/Forms.h"
#include "platform/Messages.h"
#include "platform/sim/ImageCanvas.h"

namespace varnok::sim {

class SimInstance;

struct SimControl {
  platform::ControlKind kind;
  std::string text;
  int value = 0;
  std::vector<std::string> list;
  int listIndex = -1;  // the selected line, -1 for none
  uint32_t foreColor = 0;
  bool underline = false;
  std::optional<uint32_t> backColor;  // none: the control's default
  bool graphical = false;
};

// A form with a drawn frame is its own DrawnFrame.
class SimForm : public platform::Form, public platform::DrawnFrame {
 public:
  SimForm(SimInstance& instance, const platform::FormLayout& layout, platform::FormEvents& events);
  ~SimForm() override;

  const std::string& Name() const override { return name_; }
  platform::WindowHandle Handle() const override { return handle_; }
  void Show() override;
  void Hide() override;
  bool Visible() const override { return visible_; }
  platform::WindowRole Role() const { return role_; }
  void Move(int left, int top, int width, int height) override;
  std::string Text(std::string_view control) const override;
  void SetText(std::string_view control, std::string_view text) override;
  int Value(std::string_view control) const override;
  void SetValue(std::string_view control, int value) override;
  void SetFocus(std::string_view control) override;
  void AddItem(std::string_view control, std::string_view text) override;
  void RemoveItem(std::string_view control, int index) override;
  void Clear(std::string_view control) override;
  int ListCount(std::string_view control) const override;
  std::string List(std::string_view control, int index) const override;
  int ListIndex(std::string_view control) const override;
  void SetForeColor(std::string_view control, uint32_t color) override;
  void SetFontUnderline(std::string_view control, bool underline) override;
  void PopupMenu(std::string_view menu, int flags) override;
  platform::IconHandle Icon() const override;
  platform::FormRect Rect() const override { return rect_; }
  int WindowState() const override { return windowState_; }
  void SetWindowState(int state) override;
  void MoveControl(std::string_view control, int left, int top, int width, int height) override;
  void SetBackColor(std::string_view control, uint32_t color) override;
  void SetGraphical(std::string_view control) override;
  platform::DrawnFrame* Frame() override { return surface_ ? this : nullptr; }
  platform::Canvas& Surface() override { return DrawnSurface(); }
  void ShowSurface() override {}
  platform::WindowHandle SurfaceHandle() const override { return surfaceHandle_; }
  void SetSurfacePointer(platform::MousePointer pointer) override;
  void SetSurfaceToolTip(std::string_view text) override;
  void TrackSurfaceLeave() override { trackLeave_ = true; }
  void StartMove() override;
  void PopupItems(std::string_view menu, const std::vector<platform::PopupItem>& items, int x,
                  int y) override;

  SimInstance& Instance() const { return instance_; }
  // For the script: nullptr when the form has no such control or menu.
  SimControl* Find(std::string_view control);
  const platform::MenuLayout* FindMenu(std::string_view menu) const;
  platform::FormEvents& events;
  // Shown without a show line (placement calls that show the window).
  void MarkShown();
  // The buttons Enter and Esc press; empty when the form has none.
  std::string defaultButton, cancelButton;
  bool hasControls = false;

  // The drawn frame's surface; only forms whose layout has one.
  ImageCanvas& DrawnSurface() const;
  bool HasSurface() const { return surface_ != nullptr; }
  // The script's mouse on the surface, pixels of the surface: `message` is a button's down,
  // up or double-click message or WM_MOUSEMOVE, `button` its MK_ flag (0 for a move). Each
  // message the surface gets is preceded by WM_SETCURSOR to the form. While a button is held
  // the surface gets the messages wherever the pointer is, as a window that captured the
  // mouse; otherwise a pointer outside the surface only leaves it.
  void Mouse(uint32_t message, uintptr_t button, int x, int y);
  uintptr_t HeldButtons() const { return held_; }
  // The pointer left the surface: WM_MOUSELEAVE once, if the program asked for it.
  void PointerLeft();
  // The window manager's move that StartMove began: the window follows the pointer from
  // where the move started, until the left button goes up.
  bool Moving() const { return moving_; }
  void MoveTo(int x, int y);
  void EndMove();

 private:
  // Puts the window's client area at `rect` (twips): the surface follows, then WM_MOVE and
  // WM_SIZE go through the window's procedure for what changed.
  void Place(const platform::FormRect& rect);
  SimControl& Get(std::string_view control) const;
  // A look line for the control, after a change.
  void Look(std::string_view control, const SimControl& c) const;

  SimInstance& instance_;
  std::string name_;
  platform::WindowRole role_;
  platform::WindowHandle handle_;
  bool visible_ = false;
  mutable std::map<std::string, SimControl, std::less<>> controls_;
  std::vector<platform::MenuLayout> menus_;
  platform::FormRect rect_;
  int windowState_ = platform::vbNormal;
  std::unique_ptr<ImageCanvas> surface_;
  platform::WindowHandle surfaceHandle_ = 0;
  platform::MousePointer pointer_ = platform::MousePointer::Default;
  std::string tip_;
  bool trackLeave_ = false;
  uintptr_t held_ = 0;               // MK_ flags of the buttons down
  int pointerX_ = 0, pointerY_ = 0;  // where the script's pointer last was
  bool moving_ = false;
  int moveFromX_ = 0, moveFromY_ = 0;
  platform::FormRect moveFrom_;
};

// "#RRGGBB" of a colour 0x00BBGGRR.
std::string ColorText(uint32_t color);

}  // namespace varnok::sim
