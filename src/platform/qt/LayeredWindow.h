// A window drawn with a constant alpha (the lock window at 5 of 255). With a compositor the
// window's opacity property does it. Without one nothing on X11 shows through a window, so
// the window maps with no background, leaving the desktop's pixels on the screen, and a copy
// of them made inside the X server once it is up becomes its background: the desktop stays
// visible, as it would be through the window (5 of 255 of the window's own colour is below
// what the eye tells apart, so no tint is laid over it).
#pragma once

#include <cstdint>

class QRect;
class QWidget;

namespace varnok::platform::layered {

// Takes effect at once when the window is shown, else each time it shows (Showing).
void SetAlpha(QWidget& w, uint8_t alpha);

// Told by the lock's owner (LockLife.h) as the window (the cover, the one window with an
// alpha) shows, before it maps, and once it is hidden.
void Showing(QWidget& w);
void Hidden(QWidget& w);
// A compositor started or ended while the window is shown: it takes the look it has under a
// compositor, or without one. A copy of the desktop is made as the window shows, under a
// compositor too, and kept while it is shown: without a compositor it is the background.
void CompositorChanged(QWidget& w);
// The shown window's native window was made anew under its id (CoverWindow.h), with nothing
// the server kept of the old one: it gets its look back before it maps.
void Remade(QWidget& w);

// Gives a shown window a new place and size, in device pixels. A desktop copy under it is
// made again for the new area first: from the old copy where the window was (so none of the
// program's windows above it gets into the picture) and from the screen elsewhere.
void SetGeometry(QWidget& w, const QRect& area);

// The window's place and size in device pixels, and back.
QRect ToDevice(const QRect& logical);
QRect ToLogical(const QRect& device);

}  // namespace varnok::platform::layered
