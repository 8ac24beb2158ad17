#include "platform/qt/StayAbove.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

#include "platform/qt/Overlay.h"
#include "platform/qt/OwnWindows.h"
#include "platform/qt/Trace.h"
#include "platform/qt/X11.h"

namespace varnok::platform {

namespace {

// One of the program's own top-level windows, shown or not: a window stacked directly
// above one of them may be above the lock.
bool Own(xcb_window_t window) {
  return window != XCB_NONE && own::Window(window) != nullptr;
}

// A change on a child of `parent` (every top-level window, or the window manager's frame
// around it) made by another client.
bool Foreign(xcb_window_t parent, xcb_window_t event, xcb_window_t window) {
  return event == parent && window != event && !Own(window);
}

// Where the program's windows are: in the overlay window, which stays above every child of
// the root by itself, only a window of another client put in there as well can get above
// them; else on the root.
xcb_window_t Parent() {
  const xcb_window_t overlay = overlay::Window();
  return overlay != XCB_NONE ? overlay : x11::Root();
}

}  // namespace

void StayAbove::Raise(const std::vector<xcb_window_t>& ours) {
  xcb_connection_t* c = x11::Connection();
  if (!c) return;
  // Each goes to the top in turn: no round trip, and the window manager is not asked, since
  // these windows bypass it while locked.
  const uint32_t above = XCB_STACK_MODE_ABOVE;
  for (xcb_window_t w : ours) xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  for (QWidget* w : QApplication::topLevelWidgets()) {
    const auto id = static_cast<xcb_window_t>(w->internalWinId());
    if (w->isVisible() && w->windowType() == Qt::Popup &&
        std::find(ours.begin(), ours.end(), id) == ours.end())
      xcb_configure_window(c, id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  }
  xcb_flush(c);
}

void StayAbove::OnEvent(const xcb_generic_event_t& event,
                        const std::function<std::vector<xcb_window_t>()>& ours) {
  bool raise = false;
  switch (event.response_type & ~0x80) {
    // A window made there or moved in lies on top of its siblings, mapped or not: a window
    // raised later lies directly above it, not above one of the program's windows, and
    // would be left there.
    case XCB_CREATE_NOTIFY: {
      const auto& create = reinterpret_cast<const xcb_create_notify_event_t&>(event);
      raise = Foreign(Parent(), create.parent, create.window);
      break;
    }
    case XCB_REPARENT_NOTIFY: {
      const auto& reparent = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
      raise = reparent.parent == Parent() && Foreign(Parent(), reparent.event, reparent.window);
      break;
    }
    case XCB_MAP_NOTIFY: {
      // A window that maps goes to the top of its siblings.
      const auto& map = reinterpret_cast<const xcb_map_notify_event_t&>(event);
      raise = Foreign(Parent(), map.event, map.window);
      break;
    }
    case XCB_CONFIGURE_NOTIFY: {
      // Stacked directly above one of the program's windows: above the lock, or the lock
      // would be directly below it. A move or resize among other clients' windows is not.
      const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
      raise = Foreign(Parent(), configure.event, configure.window) && Own(configure.above_sibling);
      break;
    }
    case XCB_CIRCULATE_NOTIFY: {
      const auto& circulate = reinterpret_cast<const xcb_circulate_notify_event_t&>(event);
      raise = Foreign(Parent(), circulate.event, circulate.window) &&
              circulate.place == XCB_PLACE_ON_TOP;
      break;
    }
    default:
      return;
  }
  if (!raise) return;
  Raise(ours());
  trace::Line("restacked %lld", trace::NowNs());
}

}  // namespace varnok::platform
