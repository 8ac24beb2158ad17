/*
 * Records the X-side state of the cover's native window and later rebuilds a window with the same
 * id from it. Note must run while the window exists, filling made_ and properties_. Remake uses
 * that snapshot to create the window under the same id, restore its properties and lower it among
 * its siblings.
 */
#include "platform/qt/CoverWindow.h"

#include <QRect>
#include <QWidget>

#include <algorithm>

#include "platform/qt/LayeredWindow.h"
#include "platform/qt/X11.h"

namespace varnok::platform {

namespace {
// In 4-byte units: far beyond any property Qt puts on a window.
constexpr uint32_t kLongestProperty = 64 * 1024;
}  // namespace

void CoverWindow::Note(const QWidget& cover) {
  xcb_connection_t* c = x11::Connection();
  if (!c) return;
  const auto window = static_cast<xcb_window_t>(cover.internalWinId());
  if (window == XCB_NONE) return;
  // Both requests go out before either reply is awaited, so the two round trips overlap.
  auto attributesAsked = xcb_get_window_attributes(c, window);
  auto geometryAsked = xcb_get_geometry(c, window);
  x11::Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, attributesAsked, nullptr));
  x11::Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryAsked, nullptr));
  if (!attributes || !geometry) return;
  made_ = Made{geometry->depth, attributes->visual, attributes->colormap, attributes->bit_gravity,
               attributes->your_event_mask};
  // Properties are cleared only after the attributes and geometry succeed, so a failed query keeps
  // the earlier snapshot. A failed listing leaves made_ updated with no properties.
  properties_.clear();
  x11::Reply<xcb_list_properties_reply_t> names(
      xcb_list_properties_reply(c, xcb_list_properties(c, window), nullptr));
  if (!names) return;
  const xcb_atom_t* atoms = xcb_list_properties_atoms(names.get());
  const int count = xcb_list_properties_atoms_length(names.get());
  std::vector<xcb_get_property_cookie_t> asked;
  for (int i = 0; i < count; ++i)
    asked.push_back(
        xcb_get_property(c, 0, window, atoms[i], XCB_GET_PROPERTY_TYPE_ANY, 0, kLongestProperty));
  for (int i = 0; i < count; ++i) {
    x11::Reply<xcb_get_property_reply_t> value(xcb_get_property_reply(c, asked[i], nullptr));
    // Format 0 means the property no longer exists, for example one deleted between the listing
    // and this read.
    if (!value || value->format == 0) continue;
    const auto* bytes = static_cast<const uint8_t*>(xcb_get_property_value(value.get()));
    properties_.push_back({atoms[i],
                           value->type,
                           value->format,
                           {bytes, bytes + xcb_get_property_value_length(value.get())}});
  }
}

bool CoverWindow::Remake(const QWidget& cover, xcb_window_t parent) const {
  xcb_connection_t* c = x11::Connection();
  const auto window = static_cast<xcb_window_t>(cover.internalWinId());
  if (!c || !made_ || window == XCB_NONE || parent == XCB_NONE) return false;
  // As Qt makes it: no background of its own (the layered look gives it one), out of the
  // window manager's hands.
  const QRect area = layered::ToDevice(cover.geometry());
  const uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_BIT_GRAVITY |
                        XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
  // Values follow the mask bits in ascending order, as X requires: background pixmap, border
  // pixel, bit gravity, override-redirect set to 1, event mask, then colormap.
  const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, made_->bitGravity, 1, made_->eventMask,
                             made_->colormap};
  // Width and height are at least 1 because X refuses zero sizes. The checked request waits for
  // the server's answer, so a refused creation returns false before any property is set.
  x11::Reply<xcb_generic_error_t> refused(xcb_request_check(
      c, xcb_create_window_checked(c, made_->depth, window, parent, static_cast<int16_t>(area.x()),
                                   static_cast<int16_t>(area.y()),
                                   static_cast<uint16_t>(std::max(area.width(), 1)),
                                   static_cast<uint16_t>(std::max(area.height(), 1)), 0,
                                   XCB_WINDOW_CLASS_INPUT_OUTPUT, made_->visual, mask, values)));
  if (refused) return false;
  // The item count is the byte length divided by bytes per item: a format-32 property of 8 bytes
  // is written as 2 items.
  for (const Property& p : properties_)
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, p.name, p.type, p.format,
                        static_cast<uint32_t>(p.value.size() / (p.format / 8)), p.value.data());
  // Under the windows shown over the lock, as it was.
  const uint32_t below[] = {XCB_STACK_MODE_BELOW};
  xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, below);
  return true;
}

}  // namespace varnok::platform
