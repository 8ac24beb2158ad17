// stack-probe: another client's windows for the lock's stacking tests, and a look at the
// stacking order.
//
//   stack-probe window X Y W H     a red override-redirect window there, mapped; prints its id
//                                  (decimal) once it is mapped and stays until ended
//   stack-probe dock H             a panel (_NET_WM_WINDOW_TYPE_DOCK) H pixels high along the
//                                  top, managed by the window manager; prints its id once mapped
//   stack-probe overlay-window X Y W H
//                                  the same window made in the Composite overlay window, as
//                                  any client may do
//   stack-probe overlay            the mapped windows in the Composite overlay window while it
//                                  is mapped, bottom first, a line each: id (decimal), tab,
//                                  _NET_WM_PID (0: none), tab, title; nothing when it is not
//                                  mapped. It is found without being taken: the window at the
//                                  root's corner that is not among the root's children.
//   stack-probe below A B...       exits 0 when window A is below each window B: the top-level
//                                  windows (or frames) holding them, in the stacking order of
//                                  the root's children and above them the overlay window's
//                                  children; says otherwise on stderr
//   stack-probe measure N          maps a full-screen override-redirect window N times and
//                                  prints, per try, the milliseconds until it is fully
//                                  obscured (the lock is back above it), then median and worst
//   stack-probe overlay-visible S R [X Y W H]
//                                  the same, with the window made in the Composite overlay
//                                  window, full-screen or at X Y W H (unmapped by another
//                                  client, it counts as hidden)
//   stack-probe unmap-overlay      unmaps the mapped overlay window, as any client may; exits 0
//                                  once the server has done it
//   stack-probe compositor         exits 0 while a compositor runs (_NET_WM_CM_S0 has an owner)
//   stack-probe destroy ID         destroys window ID (decimal or 0x hex), as any client may;
//                                  exits 0 once the server has done it
//   stack-probe await-map TITLE S [kill]
//                                  prints "watching" once it watches the mapped Composite
//                                  overlay window, then waits up to S seconds for a window
//                                  titled TITLE to map there and prints "mapped ID PID
//                                  UNDER...": its id, its _NET_WM_PID and the overlay window's
//                                  children under it at that moment, bottom first (kept from
//                                  the events, so a window gone since counts as it was); with
//                                  "kill" its process is killed (SIGKILL) first, while the
//                                  window is still up. Exits 1 when none came
//   stack-probe visible S R        maps a full-screen override-redirect window for S seconds,
//                                  raising it again every R ms (0: never); prints "visible P F
//                                  N": the share of the time in % any of it showed, the ms until
//                                  it was first fully obscured (-1: never), and the raises
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>
#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Free {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, Free>;

xcb_connection_t* c = nullptr;
xcb_screen_t* screen = nullptr;

xcb_atom_t Atom(const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : XCB_NONE;
}

xcb_window_t Create(bool overrideRedirect, int x, int y, int w, int h, uint32_t events,
                    xcb_window_t parent = XCB_NONE) {
  const xcb_window_t window = xcb_generate_id(c);
  const uint32_t values[] = {0xff2020, overrideRedirect ? 1u : 0u, events};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, parent != XCB_NONE ? parent : screen->root, x,
                    y, w, h, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  return window;
}

// Waits for an event of `type` on `window` (and `state` for VisibilityNotify), up to 2 s.
bool WaitFor(xcb_window_t window, uint8_t type, int state = -1) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < deadline) {
    Reply<xcb_generic_event_t> event(xcb_poll_for_event(c));
    if (!event) {
      if (xcb_connection_has_error(c)) return false;
      usleep(200);
      continue;
    }
    if ((event->response_type & ~0x80) != type) continue;
    if (type == XCB_MAP_NOTIFY &&
        reinterpret_cast<xcb_map_notify_event_t*>(event.get())->window == window)
      return true;
    if (type == XCB_VISIBILITY_NOTIFY) {
      const auto* v = reinterpret_cast<xcb_visibility_notify_event_t*>(event.get());
      if (v->window == window && v->state == state) return true;
    }
  }
  return false;
}

// Maps the window, prints its id once it is mapped (a managed one by the window manager,
// once framed) and keeps it until ended.
int MapAndKeep(xcb_window_t window) {
  xcb_map_window(c, window);
  xcb_flush(c);
  if (!WaitFor(window, XCB_MAP_NOTIFY)) return 1;
  std::printf("%u\n", window);
  std::fflush(stdout);
  for (;;) pause();
}

int Window(int x, int y, int w, int h) {
  return MapAndKeep(Create(true, x, y, w, h, XCB_EVENT_MASK_STRUCTURE_NOTIFY));
}

int OverlayWindow(int x, int y, int w, int h) {
  Reply<xcb_composite_get_overlay_window_reply_t> overlay(xcb_composite_get_overlay_window_reply(
      c, xcb_composite_get_overlay_window(c, screen->root), nullptr));
  if (!overlay) return 1;
  return MapAndKeep(
      Create(true, x, y, w, h, XCB_EVENT_MASK_STRUCTURE_NOTIFY, overlay->overlay_win));
}

std::vector<xcb_window_t> Children(xcb_window_t window) {
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
  if (!tree) return {};
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  return {children, children + xcb_query_tree_children_length(tree.get())};
}

// The overlay window when it is mapped, else XCB_NONE. The root's children leave it out.
xcb_window_t FindOverlay() {
  Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
      c, xcb_translate_coordinates(c, screen->root, screen->root, 0, 0), nullptr));
  if (!at || at->child == XCB_NONE) return XCB_NONE;
  const std::vector<xcb_window_t> children = Children(screen->root);
  return std::find(children.begin(), children.end(), at->child) == children.end() ? at->child
                                                                                  : XCB_NONE;
}

std::string Text(xcb_window_t window, xcb_atom_t property) {
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
  if (!reply || reply->format != 8) return {};
  return {static_cast<const char*>(xcb_get_property_value(reply.get())),
          static_cast<size_t>(xcb_get_property_value_length(reply.get()))};
}

uint32_t PidOf(xcb_window_t window) {
  Reply<xcb_get_property_reply_t> pid(xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1), nullptr));
  return pid && xcb_get_property_value_length(pid.get()) == 4
             ? *static_cast<const uint32_t*>(xcb_get_property_value(pid.get()))
             : 0;
}

std::string Title(xcb_window_t window) {
  std::string name = Text(window, Atom("_NET_WM_NAME"));
  return name.empty() ? Text(window, XCB_ATOM_WM_NAME) : name;
}

int Overlay() {
  const xcb_window_t overlay = FindOverlay();
  if (overlay == XCB_NONE) return 0;
  for (xcb_window_t w : Children(overlay)) {
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    std::printf("%u\t%u\t%s\n", w, PidOf(w), Title(w).c_str());
  }
  return 0;
}

int Dock(int height) {
  const xcb_window_t window =
      Create(false, 0, 0, screen->width_in_pixels, height, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
  const xcb_atom_t dock = Atom("_NET_WM_WINDOW_TYPE_DOCK");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                      32, 1, &dock);
  const char name[] = "e2e-dock";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      sizeof name - 1, name);
  return MapAndKeep(window);
}

// The child of the root or of the overlay window that holds `window`: itself, or the window
// manager's frame.
xcb_window_t TopLevel(xcb_window_t window, xcb_window_t overlay) {
  for (;;) {
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree) return XCB_NONE;
    if (tree->parent == tree->root || tree->parent == XCB_NONE || tree->parent == overlay)
      return window;
    window = tree->parent;
  }
}

int Below(xcb_window_t lower, const std::vector<xcb_window_t>& uppers) {
  // Bottom first; the overlay window is above every child of the root.
  std::vector<xcb_window_t> order = Children(screen->root);
  if (order.empty()) return 2;
  const xcb_window_t overlay = FindOverlay();
  if (overlay != XCB_NONE) {
    const std::vector<xcb_window_t> over = Children(overlay);
    order.insert(order.end(), over.begin(), over.end());
  }
  const auto position = [&](xcb_window_t w) {
    return std::find(order.begin(), order.end(), TopLevel(w, overlay)) - order.begin();
  };
  int result = 0;
  for (xcb_window_t upper : uppers) {
    if (position(lower) < position(upper)) continue;
    std::fprintf(stderr, "stack-probe: 0x%x is not below 0x%x (positions %td, %td of %zu)\n", lower,
                 upper, position(lower), position(upper), order.size());
    result = 1;
  }
  return result;
}

int Measure(int tries) {
  const xcb_window_t window = Create(true, 0, 0, screen->width_in_pixels, screen->height_in_pixels,
                                     XCB_EVENT_MASK_VISIBILITY_CHANGE);
  std::vector<double> ms;
  for (int i = 0; i < tries; ++i) {
    const auto start = std::chrono::steady_clock::now();
    xcb_map_window(c, window);
    xcb_flush(c);
    if (!WaitFor(window, XCB_VISIBILITY_NOTIFY, XCB_VISIBILITY_FULLY_OBSCURED)) {
      std::fprintf(stderr, "stack-probe: try %d stayed visible\n", i + 1);
      return 1;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
    std::printf("%.3f\n", ms.back());
    xcb_unmap_window(c, window);
    xcb_flush(c);
    usleep(50'000);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("median %.3f ms, worst %.3f ms\n", ms[ms.size() / 2], ms.back());
  return 0;
}

struct Area {
  int x = 0, y = 0, w = 0, h = 0;
};

// The window's visibility, as the X server reports it, timed over `seconds`; a window
// another client unmaps shows nothing until it is mapped again.
int Visible(double seconds, int raiseMs, xcb_window_t parent, Area area) {
  const xcb_window_t window =
      Create(true, area.x, area.y, area.w, area.h,
             XCB_EVENT_MASK_VISIBILITY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY, parent);
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto end =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  xcb_map_window(c, window);
  xcb_flush(c);
  bool shown = true;  // mapped at the top of the stack
  Clock::duration visible{};
  auto since = start;
  double firstObscuredMs = -1;
  int raises = 0;
  auto nextRaise = start + std::chrono::milliseconds(raiseMs);
  for (auto now = start; now < end; now = Clock::now()) {
    Reply<xcb_generic_event_t> event(xcb_poll_for_event(c));
    if (!event) {
      if (xcb_connection_has_error(c)) return 1;
      if (raiseMs > 0 && now >= nextRaise) {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_flush(c);
        ++raises;
        nextRaise += std::chrono::milliseconds(raiseMs);
      }
      usleep(100);
      continue;
    }
    const uint8_t type = event->response_type & ~0x80;
    if (type != XCB_VISIBILITY_NOTIFY && type != XCB_UNMAP_NOTIFY) continue;
    const auto* v = reinterpret_cast<xcb_visibility_notify_event_t*>(event.get());
    const bool nowShown =
        type == XCB_VISIBILITY_NOTIFY && v->state != XCB_VISIBILITY_FULLY_OBSCURED;
    if (shown) visible += now - since;
    since = now;
    if (!nowShown && firstObscuredMs < 0)
      firstObscuredMs = std::chrono::duration<double, std::milli>(now - start).count();
    shown = nowShown;
  }
  if (shown) visible += end - since;
  std::printf("visible %.3f %.3f %d\n",
              100.0 * std::chrono::duration<double>(visible).count() / seconds, firstObscuredMs,
              raises);
  return 0;
}

// The overlay window's children, bottom first, as its SubstructureNotify events change them.
class ChildOrder {
 public:
  explicit ChildOrder(std::vector<xcb_window_t> children) : order_(std::move(children)) {}

  void OnEvent(const xcb_generic_event_t& event, xcb_window_t parent) {
    switch (event.response_type & ~0x80) {
      case XCB_CREATE_NOTIFY:
        Top(reinterpret_cast<const xcb_create_notify_event_t&>(event).window);
        break;
      case XCB_REPARENT_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
        if (e.parent == parent)
          Top(e.window);
        else
          Remove(e.window);
        break;
      }
      case XCB_DESTROY_NOTIFY:
        Remove(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
        break;
      case XCB_CONFIGURE_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (e.event != parent) break;
        Remove(e.window);
        const auto sibling = std::find(order_.begin(), order_.end(), e.above_sibling);
        order_.insert(sibling == order_.end() ? order_.begin() : sibling + 1, e.window);
        break;
      }
      case XCB_CIRCULATE_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_circulate_notify_event_t&>(event);
        Remove(e.window);
        if (e.place == XCB_PLACE_ON_TOP)
          order_.push_back(e.window);
        else
          order_.insert(order_.begin(), e.window);
        break;
      }
      default:
        break;
    }
  }

  std::vector<xcb_window_t> Under(xcb_window_t window) const {
    const auto at = std::find(order_.begin(), order_.end(), window);
    return {order_.begin(), at};
  }

 private:
  void Top(xcb_window_t window) {
    Remove(window);
    order_.push_back(window);
  }
  void Remove(xcb_window_t window) { std::erase(order_, window); }

  std::vector<xcb_window_t> order_;
};

int AwaitMap(const std::string& title, double seconds, bool killIt) {
  const xcb_window_t overlay = FindOverlay();
  if (overlay == XCB_NONE) {
    std::fprintf(stderr, "stack-probe: the overlay window is not mapped\n");
    return 2;
  }
  // Under a server grab, no child changes between the selection and the look at the children.
  xcb_grab_server(c);
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, overlay, XCB_CW_EVENT_MASK, &mask);
  ChildOrder order(Children(overlay));
  xcb_ungrab_server(c);
  xcb_flush(c);
  std::printf("watching\n");
  std::fflush(stdout);
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(seconds));
  while (Clock::now() < end) {
    Reply<xcb_generic_event_t> event(xcb_poll_for_event(c));
    if (!event) {
      if (xcb_connection_has_error(c)) return 2;
      usleep(200);
      continue;
    }
    order.OnEvent(*event, overlay);
    if ((event->response_type & ~0x80) != XCB_MAP_NOTIFY) continue;
    const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(event.get())->window;
    if (Title(window) != title) continue;
    const uint32_t pid = PidOf(window);
    if (killIt && pid > 0) kill(static_cast<pid_t>(pid), SIGKILL);
    std::printf("mapped %u %u", window, pid);
    for (xcb_window_t under : order.Under(window)) std::printf(" %u", under);
    std::printf("\n");
    return 0;
  }
  return 1;
}

xcb_window_t TakeOverlay() {
  Reply<xcb_composite_get_overlay_window_reply_t> overlay(xcb_composite_get_overlay_window_reply(
      c, xcb_composite_get_overlay_window(c, screen->root), nullptr));
  return overlay ? overlay->overlay_win : XCB_NONE;
}

// Unmaps the overlay window while it is mapped, as any client may; exits 0 once done.
int UnmapOverlay() {
  const xcb_window_t overlay = FindOverlay();
  if (overlay == XCB_NONE) {
    std::fprintf(stderr, "stack-probe: the overlay window is not mapped\n");
    return 1;
  }
  Reply<xcb_generic_error_t> error(xcb_request_check(c, xcb_unmap_window_checked(c, overlay)));
  return error ? 1 : 0;
}

// A compositor runs: a client owns _NET_WM_CM_S0.
int Compositor() {
  Reply<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, Atom("_NET_WM_CM_S0")), nullptr));
  return owner && owner->owner != XCB_NONE ? 0 : 1;
}

int Destroy(xcb_window_t window) {
  Reply<xcb_generic_error_t> error(xcb_request_check(c, xcb_destroy_window_checked(c, window)));
  if (!error) return 0;
  std::fprintf(stderr, "stack-probe: window %u not destroyed (X error %d)\n", window,
               error->error_code);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 2;
  screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const std::string mode = argc > 1 ? argv[1] : "";
  const auto arg = [&](int i) { return i < argc ? std::strtol(argv[i], nullptr, 0) : 0L; };
  if (mode == "window" && argc == 6) return Window(arg(2), arg(3), arg(4), arg(5));
  if (mode == "overlay-window" && argc == 6) return OverlayWindow(arg(2), arg(3), arg(4), arg(5));
  if (mode == "overlay" && argc == 2) return Overlay();
  if (mode == "dock" && argc == 3) return Dock(arg(2));
  if (mode == "measure" && argc == 3) return Measure(arg(2));
  if (mode == "destroy" && argc == 3) return Destroy(arg(2));
  const Area screenArea{0, 0, screen->width_in_pixels, screen->height_in_pixels};
  if (mode == "visible" && argc == 4)
    return Visible(std::strtod(argv[2], nullptr), arg(3), XCB_NONE, screenArea);
  if (mode == "overlay-visible" && (argc == 4 || argc == 8)) {
    const xcb_window_t overlay = TakeOverlay();
    if (overlay == XCB_NONE) return 1;
    const Area area = argc == 8 ? Area{static_cast<int>(arg(4)), static_cast<int>(arg(5)),
                                       static_cast<int>(arg(6)), static_cast<int>(arg(7))}
                                : screenArea;
    return Visible(std::strtod(argv[2], nullptr), arg(3), overlay, area);
  }
  if (mode == "unmap-overlay" && argc == 2) return UnmapOverlay();
  if (mode == "compositor" && argc == 2) return Compositor();
  if (mode == "await-map" && (argc == 4 || (argc == 5 && std::string(argv[4]) == "kill")))
    return AwaitMap(argv[2], std::strtod(argv[3], nullptr), argc == 5);
  if (mode == "below" && argc >= 4) {
    std::vector<xcb_window_t> uppers;
    for (int i = 3; i < argc; ++i) uppers.push_back(arg(i));
    return Below(arg(2), uppers);
  }
  std::fprintf(stderr,
               "usage: stack-probe window X Y W H | overlay-window X Y W H | overlay | dock H | "
               "below A B... | measure N | visible S R | overlay-visible S R [X Y W H] | "
               "unmap-overlay | compositor | destroy ID | await-map TITLE S [kill]\n");
  return 2;
}
