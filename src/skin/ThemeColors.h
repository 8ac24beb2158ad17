// The two title colours of the skin control: the seven colour schemes, the desktop theme's
// scheme, the lightening of an inactive window's title, and system-colour translation.
// Colours are 0x00BBGGRR.
#pragma once

#include <cstdint>

#include "platform/Forms.h"
#include "platform/Theme.h"
#include "skin/State.h"

namespace varnok::skin {

// RGB(r, g, b) of the platform: red in the low byte.
constexpr uint32_t RGB(uint32_t r, uint32_t g, uint32_t b) {
  return r + 256 * g + 65536 * b;
}
constexpr uint32_t Red(uint32_t color) {
  return color & 255;
}
constexpr uint32_t Green(uint32_t color) {
  return (color / 256) & 255;
}
constexpr uint32_t Blue(uint32_t color) {
  return (color & 0xFF0000) / 65536;
}

// What TranslateColor yields for a colour the desktop cannot translate: -1 as a 32-bit value.
inline constexpr uint32_t kBadColor = 0xFFFFFFFF;
inline constexpr uint32_t kWhite = 0xFFFFFF;
// How much of itself a title colour keeps while its window is inactive, out of 255.
inline constexpr uint8_t kInactiveAlpha = 190;

// Nearest integer, halves to even: how every computed colour channel and position becomes
// a whole number.
int32_t RoundHalfEven(double value);

// Fills m_lngThemeDark and m_lngThemeLight from scheme 0..5; any other number leaves both.
void SetDefaultThemeColor(State& state, int32_t scheme);

// Sets m_strColorScheme to the desktop theme's colour-scheme name for the window, or
// "Classic" when no theme applies to it.
void ThemeSchemeName(State& state, platform::Theme& theme, platform::WindowHandle window);

// True when a visual theme draws the program's windows.
bool AppIsThemed(platform::Theme& theme);

// Scheme colours from the desktop theme: the three known scheme names give schemes 0 to 2;
// another name, no name or an unthemed desktop give scheme 0.
void GetGradientColor(State& state, platform::Theme& theme, platform::WindowHandle window);

// Recomputes the scheme colours and the painted title colours. In run mode an inactive
// window's title colours are blended toward white.
void SetThemeColor(State& state, platform::Theme& theme, platform::WindowHandle window);

// Per channel: (255 - alpha) parts of the background and alpha parts of the colour.
uint32_t BlendColor(uint32_t color, uint32_t background, uint8_t alpha);

// The real RGB value of a colour or system colour; kBadColor when it names none.
uint32_t TranslateColor(platform::Theme& theme, uint32_t color);

}  // namespace varnok::skin
