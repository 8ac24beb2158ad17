// The skin control as its painting procedures see it: the canvas, the control's size in
// pixels, its background colour and the error log the procedures report to.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Canvas.h"
#include "skin/ErrorLog.h"

namespace varnok::skin {

struct Surface {
  platform::Canvas& dc;
  ErrorLog& log;
  int32_t width = 0;
  int32_t height = 0;
  uint32_t backColor = 0;  // the control's background: where the title bar's shadow fades to
  // Puts the control's mouse pointer back to the default shape; may be empty.
  std::function<void()> defaultPointer{};
};

}  // namespace varnok::skin
