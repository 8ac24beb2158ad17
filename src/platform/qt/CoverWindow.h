// The cover's native window, kept up against other clients. Any client may destroy any window,
// the cover's included; it is made again at once under the id it had, on the program's own
// connection (the X server frees a destroyed window's id for the client it belongs to), so
// everything that names it goes on naming it: the logic's handle, Qt's window, the grabs and
// the crash watchdog. What only the X server kept of the window (its visual, colormap, event
// mask and properties: Qt's title, class and process id) is noted as the cover shows.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <vector>

class QWidget;

namespace varnok::platform {

class CoverWindow {
 public:
  // Notes what the cover's window is made of, while it exists.
  void Note(const QWidget& cover);
  // Makes the destroyed window anew in `parent`, unmapped, below its siblings, with the
  // geometry the widget has; false when nothing was noted or the server refused it.
  bool Remake(const QWidget& cover, xcb_window_t parent) const;

 private:
  struct Made {
    uint8_t depth;
    xcb_visualid_t visual;
    xcb_colormap_t colormap;
    uint8_t bitGravity;
    uint32_t eventMask;
  };
  struct Property {
    xcb_atom_t name;
    xcb_atom_t type;
    uint8_t format;
    std::vector<uint8_t> value;
  };
  std::optional<Made> made_;
  std::vector<Property> properties_;
};

}  // namespace varnok::platform
