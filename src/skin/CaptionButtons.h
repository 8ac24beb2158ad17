// The caption buttons (close, maximise/restore, minimise) drawn in their three states.
#pragma once

#include <cstdint>

#include "skin/State.h"
#include "skin/Surface.h"

namespace varnok::skin {

// How a caption button is drawn.
inline constexpr int16_t kCaptionBtnNormal = 0;  // the title background and the glyph
inline constexpr int16_t kCaptionBtnHover = 1;   // a raised face under the glyph
inline constexpr int16_t kCaptionBtnPressed =
    2;  // the face one pixel lower right, in the dark colour
// The index that names every visible button at once: their glyphs only.
inline constexpr int16_t kAllButtons = -1;

// Draws button `index` (0 close, 1 maximise/restore, 2 minimise) in `btnState`; callers pass
// m_lngTitleDark as the colour. An index outside 0..2 and -1 is reported as out of range.
void DrawCaptionBtns(const State& s, const Surface& surface, int btnState, uint32_t color,
                     int16_t index);

// The hot button raised and every other visible one normal. With -1: every glyph redrawn, the
// pointer back to the default and no button hot.
void PaintCaptionBtns(State& s, const Surface& surface, int16_t hot);

}  // namespace varnok::skin
