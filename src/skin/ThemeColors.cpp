#include "skin/ThemeColors.h"

#include <array>
#include <cmath>
#include <string>

#include "skin/Trap.h"

namespace varnok::skin {

namespace {

struct SchemeColors {
  uint32_t dark;
  uint32_t light;
};

// Schemes 0 to 4; 0 is also what an unthemed desktop gets.
constexpr std::array<SchemeColors, 5> kSchemes = {
    {{RGB(19, 97, 156), RGB(221, 236, 254)},  // the desktop theme's "NormalColor"
     {RGB(95, 95, 111), RGB(244, 244, 251)},  // "Metallic"
     {RGB(63, 93, 56), RGB(247, 249, 225)},   // "HomeStead"
     {RGB(98, 107, 72), RGB(248, 248, 242)},
     {RGB(117, 91, 30), RGB(255, 239, 165)}}};
constexpr int32_t kCustomScheme = 5;
constexpr int32_t kDesktopScheme = 6;

}  // namespace

int32_t RoundHalfEven(double value) {
  // The default rounding mode of the floating-point environment is to nearest, ties to even.
  return static_cast<int32_t>(std::nearbyint(value));
}

void SetDefaultThemeColor(State& state, int32_t scheme) {
  Named(procedures::SetDefaultThemeColor, [&] {
    if (scheme >= 0 && scheme < static_cast<int32_t>(kSchemes.size())) {
      state.m_lngThemeDark = kSchemes[scheme].dark;
      state.m_lngThemeLight = kSchemes[scheme].light;
    } else if (scheme == kCustomScheme) {
      state.m_lngThemeDark = state.ColorFrom;
      state.m_lngThemeLight = state.ColorTo;
    }
  });
}

void ThemeSchemeName(State& state, platform::Theme& theme, platform::WindowHandle window) {
  std::optional<std::string> name = theme.ColorSchemeName(window);
  if (!name) {
    state.m_strColorScheme = "Classic";
    return;
  }
  // The name came out of a fixed buffer: it ends at its first NUL.
  state.m_strColorScheme = name->substr(0, name->find('\0'));
}

bool AppIsThemed(platform::Theme& theme) {
  return theme.IsAppThemed();
}

void GetGradientColor(State& state, platform::Theme& theme, platform::WindowHandle window) {
  Named(procedures::GetGradientColor, [&] {
    ThemeSchemeName(state, theme, window);
    if (!AppIsThemed(theme)) {
      SetDefaultThemeColor(state, 0);
      return;
    }
    constexpr std::array<const char*, 3> kSchemeNames = {"NormalColor", "Metallic", "HomeStead"};
    for (size_t i = 0; i < kSchemeNames.size(); ++i) {
      if (state.m_strColorScheme == kSchemeNames[i]) {
        SetDefaultThemeColor(state, static_cast<int32_t>(i));
        return;
      }
    }
    // A theme of any other name (every Linux desktop's) takes the first scheme's colours
    // rather than keeping colours never set: a black title bar.
    SetDefaultThemeColor(state, 0);
  });
}

void SetThemeColor(State& state, platform::Theme& theme, platform::WindowHandle window) {
  Named(procedures::SetThemeColor, [&] {
    if (state.ThemeColor != kDesktopScheme) {
      SetDefaultThemeColor(state, state.ThemeColor);
    } else {
      GetGradientColor(state, theme, window);
    }
    if (state.designMode || state.m_blnActive) {
      state.m_lngTitleDark = state.m_lngThemeDark;
      state.m_lngTitleLight = state.m_lngThemeLight;
    } else {
      state.m_lngTitleDark = BlendColor(state.m_lngThemeDark, kWhite, kInactiveAlpha);
      state.m_lngTitleLight = BlendColor(state.m_lngThemeLight, kWhite, kInactiveAlpha);
    }
  });
}

uint32_t BlendColor(uint32_t color, uint32_t background, uint8_t alpha) {
  auto channel = [alpha](uint32_t x, uint32_t bg) {
    double mixed = (255.0 - alpha) * bg / 255 + static_cast<double>(x) * alpha / 255;
    return static_cast<uint32_t>(RoundHalfEven(mixed));
  };
  return RGB(channel(Red(color), Red(background)), channel(Green(color), Green(background)),
             channel(Blue(color), Blue(background)));
}

uint32_t TranslateColor(platform::Theme& theme, uint32_t color) {
  return theme.TranslateColor(color).value_or(kBadColor);
}

}  // namespace varnok::skin
