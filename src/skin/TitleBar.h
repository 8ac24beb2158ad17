// The skin control's title bar and frame: the background in the control's style, the
// parent's icon, the caption with its embossing, the shadow under the bar, the three-line
// frame round the client area and the caption buttons.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Forms.h"
#include "skin/State.h"
#include "skin/Surface.h"

namespace varnok::skin {

// What the title bar keeps from one paint to the next.
struct TitleBarPaint {
  platform::IconHandle m_picIcon = 0;  // the parent's icon as last painted; 0 for none
  // Where DrawTitleBar's background starts: 0 without an icon; with one the whole bar was
  // painted by DrawTitleBarInitial and is kept.
  int32_t m_lngRepaintLeft = 0;
};

// Full repaint of the background and the icon; keeps the parent's icon (0 for none).
void DrawTitleBarInitial(State& s, TitleBarPaint& paint, const Surface& surface,
                         platform::IconHandle parentIcon);

// The background right of m_lngRepaintLeft, the grip of Style 1, the frame, the shadow, the
// caption (the parent's caption copied first in run mode) and the caption buttons.
void DrawTitleBar(State& s, const TitleBarPaint& paint, const Surface& surface,
                  std::string_view parentCaption);

// Style 1's grip: nine embossed dots, 4 pixels apart, centred in a band `bandHeight` high.
void PaintShpInBar(const Surface& surface, uint32_t light, uint32_t dark, int32_t bandHeight);

}  // namespace varnok::skin
