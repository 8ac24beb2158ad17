// The lock window covers every monitor, and follows them while locked: a monitor added,
// removed or resized changes the area it covers at once.
#pragma once

class QWidget;

namespace varnok::platform::cover {

// Gives the lock window the area of all monitors, when it has another.
void Fit(QWidget& cover);

}  // namespace varnok::platform::cover
