/*
 * Implements the skin control's lifecycle and property setters over one shared State `s_`. Each
 * setter stores its value through Let, then re-runs the setup steps that depend on it, such as
 * border and caption buttons, title-bar height or the style band, and usually ends in Refresh,
 * which repaints and goes through the resize path again. Reading properties restores the state,
 * sizes the control to its parent and, outside design mode, hooks the mouse and window messages;
 * Terminate clears m_blnAlive and unhooks them. Many procedures run inside Trap, so a failure is
 * logged under the procedure's name instead of escaping. Colours pass through TranslateColor with
 * the theme before they are used.
 */
#include "skin/zrForms.h"

#include <algorithm>
#include <utility>

#include "platform/Messages.h"
#include "skin/Layout.h"
#include "skin/Properties.h"
#include "skin/ThemeColors.h"
#include "skin/Trap.h"

namespace varnok::skin {
namespace {

inline constexpr uint32_t kButtonFace = platform::kSystemColorFlag | platform::COLOR_BTNFACE;
inline constexpr uint32_t kWindowBackground = platform::kSystemColorFlag | platform::COLOR_WINDOW;
// Style 1's band of dots above the title bar.
inline constexpr int32_t kStyleBand = 10;
// The program's windows all move (none is fixed in place).
inline constexpr bool kParentMoveable = true;

}  // namespace

zrForms::zrForms(Host& host, platform::Theme& theme, const platform::Process& process,
                 ErrorLog& log, bool designMode)
    : host_(host), theme_(theme), process_(process), log_(log) {
  s_.designMode = designMode;
  // Every desktop we run on draws wide-character text.
  s_.m_blnIsNT = true;
}

uint32_t zrForms::Translate(uint32_t color) {
  return TranslateColor(theme_, color);
}

uint32_t zrForms::BackgroundColor() {
  // BackColorStyle 1 takes the light title colour and 2 the custom colour; 0 or any other value
  // falls back to the translated button face.
  switch (s_.BackColorStyle) {
    case 1:
      return s_.m_lngTitleLight;
    case 2:
      return Translate(s_.CustomBackColor);
    default:
      return Translate(kButtonFace);
  }
}

void zrForms::SetThemeColor() {
  skin::SetThemeColor(s_, theme_, host_.ParentWindow());
}

void zrForms::MoveControlToClient() {
  host_.MoveControl({0, 0, host_.ParentScaleWidth(), host_.ParentScaleHeight()});
}

void zrForms::UserControl_InitProperties() {
  Trap(procedures::UserControl_InitProperties, [&] {
    InitProperties(
        s_, [&](uint32_t c) { return Translate(c); }, host_.ParentCaption(), kParentMoveable);
    SetThemeColor();
    MenuCaptionsSetup(s_, process_);
    host_.SetBackColor(Translate(kButtonFace));
    host_.SetParentWindowState(vbNormal);
    MoveControlToClient();
    BorderStyleSetup();
  });
}

void zrForms::UserControl_ReadProperties(const PropertyBag& bag) {
  Trap(procedures::UserControl_ReadProperties, [&] {
    // A read fault is logged and everything after it is skipped: no captions, layout or hooks are
    // set up for this load.
    if (auto fault = ReadProperties(s_, bag, [&](uint32_t c) { return Translate(c); })) {
      Report(log_, *fault);
      return;
    }
    MenuCaptionsSetup(s_, process_);
    SetThemeColor();
    // Without a maximise button the window is never maximised; message handling starts.
    LoadedStateSetup(s_);
    s_.m_strCaption = host_.ParentCaption();
    host_.SetParentWindowState(vbNormal);
    // Passing false makes this return at once, so reading properties never resizes the parent for
    // the band; only the Style setter passes true.
    StyleBandSetup(false);
    host_.SetBackColor(BackgroundColor());
    TitleBarHeightSetup();
    // Only in the default resize mode does the control cover the whole parent, whose rect also
    // becomes the restore rect.
    if (s_.m_intResizeMode == platform::MousePointer::Default) {
      const TwipsRect parent = host_.ParentRect();
      host_.MoveControl({0, 0, parent.Width, parent.Height});
      s_.m_rcRestore = parent;
    }
    BorderStyleSetup();
    if (s_.WindowState == vbMinimized) {
      s_.m_intLastHotButton = -1;
      host_.SetParentWindowState(vbMinimized);
    }
    // In design mode the control only draws: no message is hooked and m_blnMoveable keeps its
    // value.
    if (s_.designMode) return;
    // Both desktops send leave notifications, so hover faces are always taken back.
    s_.m_blnTrackMouse = true;
    s_.m_blnTrackUser32 = true;
    host_.HookWindows({WM_MOUSEMOVE, WM_MOUSELEAVE},
                      {WM_SETCURSOR, WM_SYSCOMMAND, WM_MOVE, WM_ACTIVATE, WM_SYSCOLORCHANGE});
    s_.m_blnMoveable = kParentMoveable;
  });
}

PropertyBag zrForms::UserControl_WriteProperties() {
  PropertyBag bag;
  // When Trap catches a failure, the empty default-constructed bag is what gets returned.
  Trap(procedures::UserControl_WriteProperties, [&] { bag = WriteProperties(s_); });
  return bag;
}

void zrForms::UserControl_Resize() {
  Trap(procedures::UserControl_Resize, [&] { ResizeBody(); });
}

void zrForms::ResizeBody() {
  host_.RedrawFromPainted();
  // Only then: the colour is not looked up for nothing.
  if (s_.ChangeAllBackgrounds) AllBackgroundsSetup(BackgroundColor());
  host_.DrawTitleBar();
  // The ReSize event is raised only when a handler has been set.
  if (events_.ReSize) events_.ReSize();
  if (s_.m_blnGripsCreated) PlaceGrips();
}

void zrForms::UserControl_Terminate() {
  s_.m_blnAlive = false;
  host_.UnhookWindows();
}

void zrForms::Refresh(bool blnForce) {
  Trap(procedures::Refresh, [&] {
    // Refresh ends by calling UserControl_Resize, so the redraw, background pass and grip
    // placement in ResizeBody run again under their own Trap.
    if (s_.ChangeAllBackgrounds || blnForce) host_.SetBackColor(BackgroundColor());
    host_.DrawTitleBarInitial();
    UserControl_Resize();
  });
}

void zrForms::AllBackgroundsSetup(uint32_t color) {
  if (!s_.ChangeAllBackgrounds) return;
  const std::vector<ParentControl> controls = host_.ParentControls();
  for (size_t i = 0; i < controls.size(); ++i) {
    const ParentControl& control = controls[i];
    // A control already on the system window colour keeps it, and is not switched to graphical
    // style either.
    if (control.backColor == kWindowBackground) continue;
    // A button shows a background colour only in its graphical style.
    if (control.isButton) host_.SetControlGraphical(i);
    // The two controls named m_picRight and m_picBottom are skipped by name and keep their own
    // colour.
    if (control.name != "m_picRight" && control.name != "m_picBottom") {
      host_.SetControlBackColor(i, color);
    }
  }
}

void zrForms::GrowParentHeight(int32_t pixels) {
  // The size is converted through the parent's scale; for example, 10 pixels at 15 twips per pixel
  // adds 150 twips.
  const int32_t twips = pixels * host_.TwipsPerPixelY();
  // A maximised window keeps its size; the one it goes back to grows instead.
  if (s_.WindowState == vbMaximized) {
    // Only the stored restore rect changes, so the extra height shows once the window is restored.
    s_.m_rcRestore.Height += twips;
    return;
  }
  TwipsRect parent = host_.ParentRect();
  parent.Height += twips;
  host_.MoveParent(parent);
}

// The program's windows hold no control inside the skin control (their controls sit on the
// window, laid out clear of the title bar): the style band only grows or shrinks the window.
void zrForms::StyleBandSetup(bool styleChanged) {
  if (!styleChanged) return;
  // m_blnStyleBand stops the band from being added or removed twice: Style 1 to 2 shrinks the
  // parent by 10 pixels once, while 2 to 3 changes nothing.
  if (s_.Style == 1 && !s_.m_blnStyleBand) {
    GrowParentHeight(kStyleBand);
    s_.m_blnStyleBand = true;
  } else if (s_.Style != 1 && s_.m_blnStyleBand) {
    GrowParentHeight(-kStyleBand);
    s_.m_blnStyleBand = false;
  }
}

void zrForms::TitleBarHeightSetup() {
  Trap(procedures::TitleBarHeightSetup,
       [&] { skin::TitleBarHeightSetup(s_, host_.TextHeight("H")); });
}

void zrForms::CaptionBtnSetup() {
  Trap(procedures::CaptionBtnSetup, [&] {
    skin::CaptionBtnSetup(s_, host_.ControlWidth());
    menu_.CaptionsApply(s_);
  });
}

void zrForms::BorderStyleSetup() {
  Trap(procedures::BorderStyleSetup, [&] {
    menu_.BorderStyleApply(s_);
    CaptionBtnVisibilitySetup(s_);
    CaptionBtnSetup();
    host_.DrawTitleBarInitial();
    if (!s_.designMode) host_.DrawTitleBar();
  });
}

// Property setters.

void zrForms::ThemeColor(int32_t value) {
  // An unchanged theme returns at once, skipping the colour lookup and the repaint.
  if (value == s_.ThemeColor) return;
  Let(&State::ThemeColor, value);
  SetThemeColor();
  Refresh(false);
}

void zrForms::Style(int32_t value) {
  Trap(procedures::Let_Style, [&] {
    if (value == s_.Style) return;
    Let(&State::Style, value);
    Refresh(false);
    StyleBandSetup(true);
  });
}

void zrForms::BackColorStyle(int32_t value) {
  Let(&State::BackColorStyle, value);
  Refresh(false);
}

// The caption buttons and the border change the buttons' places and the menu.
void zrForms::MaxButton(bool value) {
  Let(&State::MaxButton, value);
  BorderStyleSetup();
  Refresh(false);
}

void zrForms::MinButton(bool value) {
  Let(&State::MinButton, value);
  BorderStyleSetup();
  Refresh(false);
}

void zrForms::CloseButton(bool value) {
  Let(&State::CloseButton, value);
  BorderStyleSetup();
  Refresh(false);
}

void zrForms::BorderStyle(int32_t value) {
  Let(&State::BorderStyle, value);
  BorderStyleSetup();
  Refresh(false);
}

void zrForms::WindowState(int32_t value) {
  Let(&State::WindowState, value);
  // In design mode the new window state is only stored, not applied to the parent.
  if (s_.designMode) return;
  zrWindowState(true);
  BorderStyleSetup();
}

void zrForms::ChangeAllBackgrounds(bool value) {
  Let(&State::ChangeAllBackgrounds, value);
  Refresh(false);
}

void zrForms::TitleBarShadow(bool value) {
  Let(&State::TitleBarShadow, value);
  Refresh(false);
}

void zrForms::CustomBackColor(uint32_t value) {
  Trap(procedures::Let_CustomBackColor, [&] {
    Let(&State::CustomBackColor, value);
    // Only BackColorStyle 2 reads the custom colour, so any other style needs no repaint.
    if (s_.BackColorStyle == 2) Refresh(false);
  });
}

// A custom scheme shows a new title colour at once.
void zrForms::ColorFrom(uint32_t value) {
  Let(&State::ColorFrom, Translate(value));
  // Theme 5 takes the new colour into the title at once; other themes keep their title colours.
  if (s_.ThemeColor == 5) s_.m_lngTitleDark = s_.ColorFrom;
  Refresh(false);
}

void zrForms::ColorTo(uint32_t value) {
  Let(&State::ColorTo, Translate(value));
  if (s_.ThemeColor == 5) s_.m_lngTitleLight = s_.ColorTo;
  Refresh(false);
}

void zrForms::IconSize(int16_t value) {
  if (value == s_.IconSize) return;
  Let(&State::IconSize, value);
  // The title-bar height is computed again from the state, which now holds the new icon size.
  TitleBarHeightSetup();
  StyleBandSetup(false);
  Refresh(false);
}

}  // namespace varnok::skin
