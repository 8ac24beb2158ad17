// The state of one skin control (zrForms): its public properties, as stored with the window
// that wears it, and its run-time state. Colours are 0x00BBGGRR; a colour with the top bit
// set names a system colour and is translated before use. Lengths are pixels of the control
// unless said otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/Forms.h"

namespace varnok::skin {

// One caption button: 0 close, 1 maximise/restore, 2 minimise.
struct CaptionButton {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 18;
  int32_t Height = 18;
  std::string Tip;
  bool Visible = false;
};

// A rectangle of the parent window, in twips.
struct TwipsRect {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

struct State {
  // Properties.
  int32_t ThemeColor = 6;      // 0..4 fixed schemes, 5 custom, 6 the desktop theme's
  int32_t Style = 0;           // 0..5 title bar looks
  int32_t BackColorStyle = 0;  // 0 button face, 1 the title's light colour, 2 custom
  bool MaxButton = true;
  bool MinButton = true;
  bool CloseButton = true;
  int32_t WindowState = 0;  // 0 normal, 1 minimised, 2 maximised
  bool ChangeAllBackgrounds = false;
  int32_t BorderStyle = 1;  // 1 sizeable
  uint32_t CustomBackColor = 0x8000000F;
  uint32_t ColorFrom = 0x404080;
  uint32_t ColorTo = 0xC0E0FF;
  int16_t IconSize = 16;
  bool TitleBarShadow = true;

  // Run-time state.
  bool designMode = false;  // inside a window designer: the control only draws
  std::string m_strCaption;
  bool m_blnMoveable = true;
  int32_t m_lngTitleBarHeight = 0;
  int32_t m_lngTopHeight = 0;
  uint32_t m_lngThemeDark = 0, m_lngThemeLight = 0;
  uint32_t m_lngTitleDark = 0, m_lngTitleLight = 0;
  std::string m_strColorScheme;
  bool m_blnActive = false;
  bool m_blnAlive = false;
  bool m_blnIsNT = true;
  bool m_blnTrackMouse = false, m_blnTrackUser32 = false;
  bool m_blnMouseIn = false;
  std::array<CaptionButton, 3> m_udtButtons;
  int16_t m_intLastButton = 0;
  int16_t m_intHotButton = -1, m_intLastHotButton = -1, m_intPressedButton = -1;
  int16_t m_intMouseButton = 0;
  bool m_blnOverTitle = false;
  platform::MousePointer m_intResizeMode = platform::MousePointer::Default;
  TwipsRect m_rcRestore;
  bool m_blnStyleBand = false;
  bool m_blnGripsCreated = false;
  std::string m_strLanguage;
  std::array<std::string, 7> m_astrMenuCaptions;
};

}  // namespace varnok::skin
