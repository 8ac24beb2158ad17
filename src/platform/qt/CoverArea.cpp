/*
 * Resizes the cover to the union of all monitors and traces each change. The call is skipped when
 * there is no area or when the cover already matches it in device pixels.
 */
#include "platform/qt/CoverArea.h"

#include <QRect>
#include <QWidget>

#include "platform/qt/LayeredWindow.h"
#include "platform/qt/Monitors.h"
#include "platform/qt/Trace.h"

namespace varnok::platform::cover {

void Fit(QWidget& cover) {
  const QRect area = monitors::Current().all;
  if (area.isEmpty() || area == layered::ToDevice(cover.geometry())) return;
  layered::SetGeometry(cover, area);
  trace::Line("cover %dx%d%+d%+d", area.width(), area.height(), area.x(), area.y());
}

}  // namespace varnok::platform::cover
