// The skin control: it replaces its parent window's frame with a drawn title bar and frame,
// moves, resizes, maximises, minimises and closes the parent, and keeps its properties with
// the window's design. Everything it asks of the window goes through Host; every procedure
// traps its own errors, so nothing it does can fail the window.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Keys.h"
#include "platform/Messages.h"
#include "platform/Process.h"
#include "platform/Theme.h"
#include "skin/ErrorLog.h"
#include "skin/Host.h"
#include "skin/PropertyBag.h"
#include "skin/State.h"
#include "skin/SystemMenu.h"
#include "skin/Trap.h"

namespace varnok::skin {

// The control's events toward its window, in their order; an empty one is not raised.
struct zrFormsEvents {
  std::function<void()> Click;
  std::function<void()> DblClick;
  std::function<void(int16_t Button, int16_t Shift, float X, float Y)> MouseDown;
  std::function<void(int16_t Button, int16_t Shift, float X, float Y)> MouseMove;
  std::function<void(int16_t Button, int16_t Shift, float X, float Y)> MouseUp;
  std::function<void()> zrCloseClick;
  std::function<void()> ReSize;
  std::function<void(int16_t Index, const std::string& Caption)> MenuItemSelected;
};

// Messages the control follows on its own window and on its parent.
using platform::SC_CLOSE;
using platform::WM_ACTIVATE;
using platform::WM_MOUSELEAVE;
using platform::WM_MOUSEMOVE;
using platform::WM_MOVE;
using platform::WM_SETCURSOR;
using platform::WM_SYSCOLORCHANGE;
using platform::WM_SYSCOMMAND;
inline constexpr int16_t vbKeyF4 = 115;
inline constexpr int16_t vbAltMask = 4;
inline constexpr int16_t vbLeftButton = 1;
inline constexpr int16_t vbRightButton = 2;

class zrForms {
 public:
  // Create: the control exists, no property is known yet. `designMode` is set when it sits
  // in a window designer, where it only draws.
  zrForms(Host& host, platform::Theme& theme, const platform::Process& process, ErrorLog& log,
          bool designMode = false);

  State& state() { return s_; }
  const State& state() const { return s_; }
  SystemMenu& menu() { return menu_; }
  zrFormsEvents& events() { return events_; }

  // Lifecycle.
  void UserControl_InitProperties();  // first placement on a window
  void UserControl_ReadProperties(const PropertyBag& bag);
  PropertyBag UserControl_WriteProperties();
  void UserControl_Resize();
  void UserControl_Terminate();

  // Property setters; the getters are the state's fields.
  void ThemeColor(int32_t value);
  void Style(int32_t value);
  void BackColorStyle(int32_t value);
  void MaxButton(bool value);
  void MinButton(bool value);
  void CloseButton(bool value);
  void BorderStyle(int32_t value);
  void WindowState(int32_t value);
  void ChangeAllBackgrounds(bool value);
  void TitleBarShadow(bool value);
  void CustomBackColor(uint32_t value);
  void ColorFrom(uint32_t value);
  void ColorTo(uint32_t value);
  void IconSize(int16_t value);

  void Refresh(bool blnForce = false);
  void StyleBandSetup(bool styleChanged);
  void AllBackgroundsSetup(uint32_t color);
  void BorderStyleSetup();
  void TitleBarHeightSetup();

  // Mouse and keys on the control.
  void UserControl_Click();
  void UserControl_DblClick();
  void UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
  void UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y);
  void UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y);
  void UserControl_KeyDown(int16_t KeyCode, int16_t Shift);
  // Mouse on a grip, in the grip's pixels.
  void GripMouseDown(Grip grip);
  void GripMouseMove(Grip grip, int16_t Button, int16_t Shift, float X, float Y);
  void GripMouseUp();
  // A chosen item of the system menu.
  void mnuSyst_Click(int16_t Index);
  // The parent's unload was cancelled (a window that only hides when closed): it stays, and
  // so does the control's message handling that its close switched off.
  void ParentUnloadCancelled();

  // Window states.
  void zrWindowState(bool apply);
  void MaximizeToWorkArea();
  std::optional<TwipsRect> TB_GetDesktopWorkArea();

  // A hooked message of the control's window (fromParent false) or of the parent, after
  // the window's own procedure ran.
  void OnHookedMessage(bool fromParent, uint32_t message, uintptr_t wParam);

  // Where a grip goes, in pixels of the parent's client area.
  TwipsRect GripRect(Grip grip);

 private:
  uint32_t Translate(uint32_t color);
  uint32_t BackgroundColor();
  void CaptionBtnSetup();
  void SetThemeColor();
  void ResizeBody();
  void PlaceGrips();
  void MoveControlToClient();
  void GrowParentHeight(int32_t pixels);
  void RestoreParent();
  void Minimise();
  void Close();
  void ControlMouseMove(int16_t Button, int16_t Shift, float X, float Y);
  void ResizeDrag(float X, float Y);
  void TrackMouseLeave();
  // Runs a procedure's body; its failure goes to the error log under the procedure's name.
  template <class F>
  void Trap(const char* procedure, F&& body) {
    skin::Trap(log_, procedure, std::forward<F>(body));
  }

  // Stores a property. A window's design is not saved while the program runs: nobody is told.
  template <class T>
  void Let(T State::*field, T value) {
    s_.*field = value;
  }

  Host& host_;
  platform::Theme& theme_;
  const platform::Process& process_;
  ErrorLog& log_;
  State s_;
  SystemMenu menu_;
  zrFormsEvents events_;
};

}  // namespace varnok::skin
