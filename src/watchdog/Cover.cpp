#include "watchdog/Cover.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>
#include <xcb/composite.h>
#include <xcb/xcbext.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace varnok::watchdog {
namespace {

// The X server runs this connection's requests only while it lives, and for a few requests
// at most: it is let go on every path (a watchdog that dies lets it go with its connection).
class ServerGrab {
 public:
  explicit ServerGrab(xcb_connection_t* c) : c_(c) { xcb_grab_server(c_); }
  ~ServerGrab() {
    xcb_ungrab_server(c_);
    xcb_flush(c_);
  }
  ServerGrab(const ServerGrab&) = delete;
  ServerGrab& operator=(const ServerGrab&) = delete;

 private:
  xcb_connection_t* c_;
};

// X-Resource, by the name the server knows it by; xcb keeps what it learns of it here.
xcb_extension_t& ResourceExtension() {
  static xcb_extension_t extension{"X-Resource", 0};
  return extension;
}

}  // namespace

Cover::Cover(xcb_connection_t* connection, int screenNumber, std::vector<xcb_window_t>& hiddenDocks)
    : connection_(connection), hiddenDocks_(hiddenDocks) {
  if (!Connected()) return;
  xcb_connection_t* c = connection_;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
  screen_ = it.data;
  // xcb waits for what it knows of an extension without a limit: asked here, and in hand once
  // the server has answered a request sent after them.
  xcb_prefetch_extension_data(c, &xcb_composite_id);
  xcb_prefetch_extension_data(c, &ResourceExtension());
  xcb_prefetch_extension_data(c, &xcb_xfixes_id);
  if (!Answers(kAnswerLimit)) return;
  coverAtom_ = Atom(kCoverProperty);
  heldAtom_ = Atom(kHeldProperty);
  clientList_ = Atom("_NET_CLIENT_LIST");
  // Asked now, so that covering costs no more round trips than it must. The overlay window
  // came with version 0.3.
  const xcb_query_extension_reply_t* composite = xcb_get_extension_data(c, &xcb_composite_id);
  if (composite && composite->present) {
    const auto version = Get<xcb_composite_query_version_reply_t>(
        xcb_composite_query_version(c, XCB_COMPOSITE_MAJOR_VERSION, XCB_COMPOSITE_MINOR_VERSION));
    composite_ = version && (version->major_version > 0 || version->minor_version >= 3);
  }
  compositor_ = Atom("_NET_WM_CM_S0");
  // A compositor that starts or ends while covering is told by XFixes, which answers nothing
  // before its version is asked for.
  const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
  if (xfixes && xfixes->present &&
      Get<xcb_xfixes_query_version_reply_t>(
          xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION)))
    compositorNotify_ = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
  // Made now, while the program lives, so that its death costs a map and a grab only.
  window_ = xcb_generate_id(connection_);
  const uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK;
  const uint32_t values[] = {screen_->black_pixel, 1, XCB_EVENT_MASK_KEY_PRESS};
  // The root spans every monitor; Hold fits it to the root's size of that moment.
  width_ = screen_->width_in_pixels;
  height_ = screen_->height_in_pixels;
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen_->root, 0, 0, width_,
                    height_, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, mask, values);
  const char name[] = "varnok-watchdog";
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME,
                      XCB_ATOM_STRING, 8, sizeof name - 1, name);
  const auto self = static_cast<uint32_t>(getpid());
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, Atom(kWatchdogProperty),
                      XCB_ATOM_CARDINAL, 32, 1, &self);
  // A server that knows its local clients' process ids knows ours.
  pidsKnown_ = Owner(window_).has_value();
  xcb_flush(connection_);
}

Cover::~Cover() {
  if (connection_ != nullptr) xcb_disconnect(connection_);
}

int Cover::Fd() const {
  return connection_ ? xcb_get_file_descriptor(connection_) : -1;
}

void* Cover::Await(unsigned int sequence, std::chrono::milliseconds limit) {
  if (!Connected()) return nullptr;
  xcb_flush(connection_);
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    // Reads what has come, without waiting.
    if (xcb_poll_for_reply(connection_, sequence, &reply, &error) != 0) {
      std::free(error);
      return reply;
    }
    if (xcb_connection_has_error(connection_)) return nullptr;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd fd{Fd(), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()) + 1);
  }
  // Shut down, not closed: xcb still owns the descriptor, and sees the connection end.
  abandoned_ = true;
  shutdown(Fd(), SHUT_RDWR);
  return nullptr;
}

bool Cover::Answers(std::chrono::milliseconds limit) {
  return Reply<void>(Await(xcb_get_input_focus(connection_).sequence, limit)) != nullptr;
}

xcb_atom_t Cover::Atom(const char* name) {
  auto reply = Get<xcb_intern_atom_reply_t>(
      xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::vector<xcb_window_t> Cover::WindowList(xcb_window_t window, xcb_atom_t property) {
  auto reply = Get<xcb_get_property_reply_t>(
      xcb_get_property(connection_, 0, window, property, XCB_ATOM_ANY, 0, 4096));
  if (!reply || reply->format != 32) return {};
  const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  const int n = xcb_get_property_value_length(reply.get()) / 4;
  return {data, data + n};
}

// The panels: the window manager's clients whose type is dock.
std::vector<xcb_window_t> Cover::Docks() {
  const xcb_atom_t type = Atom("_NET_WM_WINDOW_TYPE");
  const xcb_atom_t dock = Atom("_NET_WM_WINDOW_TYPE_DOCK");
  std::vector<xcb_window_t> docks;
  for (xcb_window_t w : WindowList(screen_->root, clientList_)) {
    for (xcb_window_t t : WindowList(w, type)) {
      if (t == dock) {
        docks.push_back(w);
        break;
      }
    }
  }
  return docks;
}

void Cover::Fit() {
  auto root = Get<xcb_get_geometry_reply_t>(xcb_get_geometry(connection_, screen_->root));
  if (!root || (root->width == width_ && root->height == height_)) return;
  width_ = root->width;
  height_ = root->height;
  const uint32_t area[] = {0, 0, width_, height_};
  xcb_configure_window(connection_, window_,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT,
                       area);
}

void Cover::Hold(pid_t dead, xcb_window_t deadCover) {
  // The screen may have changed its size since the cover was made.
  Fit();
  // Taken while the dead program's connection still holds it, so it stays mapped.
  EnterOverlay();
  // Looked for before the server grab, which lasts one round trip at most.
  if (dead > 0 && deadCover == XCB_WINDOW_NONE) deadCover = Marked(dead, coverAtom_);
  Grabs grabs;
  {
    ServerGrab only(connection_);
    if (dead > 0 && deadCover != XCB_WINDOW_NONE) KillProgramClient(deadCover, dead);
    xcb_map_window(connection_, window_);
    Raise();
    // The keyboard first: every key typed until it is held goes to whoever has the focus,
    // and the focus is taken at once, before the window manager hands it to another client.
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
    grabs = SendGrabs();
  }
  ReadGrabs(grabs);
  // Whatever is mapped, moved or restacked from now on is seen at once, and so is a new size
  // of the root (RandR resizes it with the screens).
  // A panel that the window manager lists anew is seen by the root's client list.
  const uint32_t rootMask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                               XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
  xcb_change_window_attributes(connection_, screen_->root, XCB_CW_EVENT_MASK, rootMask);
  // The new instance's cover maps in the overlay window too.
  if (overlay_ != XCB_WINDOW_NONE) {
    const uint32_t overlayMask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_change_window_attributes(connection_, overlay_, XCB_CW_EVENT_MASK, overlayMask);
  }
  if (compositorNotify_ != 0)
    xcb_xfixes_select_selection_input(connection_, screen_->root, compositor_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
  HideDocks();
  xcb_flush(connection_);
}

// A compositor paints over the overlay window's children: one that starts while the cover is
// up has it moved onto the root, where it is composited, and one that ends has it moved back
// into the overlay window. The move unmaps the cover for a moment, which ends the grabs on
// it: they are taken again in the same server grab, so no other client runs in between.
void Cover::FollowCompositor() {
  auto owner =
      Get<xcb_get_selection_owner_reply_t>(xcb_get_selection_owner(connection_, compositor_));
  if (!owner || (owner->owner != XCB_WINDOW_NONE) == (overlay_ == XCB_WINDOW_NONE)) return;
  Grabs grabs;
  {
    ServerGrab only(connection_);
    if (overlay_ != XCB_WINDOW_NONE) {
      xcb_reparent_window(connection_, window_, screen_->root, 0, 0);
      xcb_composite_release_overlay_window(connection_, screen_->root);
      overlay_ = XCB_WINDOW_NONE;
    } else {
      EnterOverlay();
      if (overlay_ == XCB_WINDOW_NONE) return;
      const uint32_t overlayMask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
      xcb_change_window_attributes(connection_, overlay_, XCB_CW_EVENT_MASK, overlayMask);
    }
    Raise();
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
    keyboard_ = pointer_ = false;
    grabs = SendGrabs();
  }
  ReadGrabs(grabs);
}

void Cover::EnterOverlay() {
  if (overlay_ != XCB_WINDOW_NONE || !composite_) return;
  // A compositor paints its picture of the screen over the overlay window's children: the
  // cover stays on the root, where it is composited as any window.
  auto owner =
      Get<xcb_get_selection_owner_reply_t>(xcb_get_selection_owner(connection_, compositor_));
  if (!owner || owner->owner != XCB_WINDOW_NONE) return;
  // Held by the dead program's connection still, and by this one until the watchdog ends:
  // it stays mapped, above every child of the root, through the hand-over.
  auto reply = Get<xcb_composite_get_overlay_window_reply_t>(
      xcb_composite_get_overlay_window(connection_, screen_->root));
  if (!reply || reply->overlay_win == XCB_WINDOW_NONE) return;
  overlay_ = reply->overlay_win;
  xcb_reparent_window(connection_, window_, overlay_, 0, 0);
}

// Ending the client releases its grabs and destroys its cover; the server grab keeps every
// other client waiting until the cover holds the grabs. A window no longer marked with the
// dead program's id (its client gone meanwhile, the id used anew) is left alone.
void Cover::KillProgramClient(xcb_window_t deadCover, pid_t dead) {
  if (IsProgramCover(deadCover, dead, coverAtom_)) xcb_kill_client(connection_, deadCover);
}

// The X server maps the dead program's hidden panels again (its save-set), and a panel may
// start anew: unmapped whenever a window maps.
void Cover::HideDocks() {
  for (xcb_window_t dock : Docks()) {
    xcb_unmap_window(connection_, dock);
    if (std::find(hiddenDocks_.begin(), hiddenDocks_.end(), dock) == hiddenDocks_.end())
      hiddenDocks_.push_back(dock);
  }
}

bool Cover::Drain() {
  while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
  }
  return xcb_connection_has_error(connection_) != 0;
}

void Cover::GrabAtOnce() {
  using namespace std::chrono_literals;
  const auto until = std::chrono::steady_clock::now() + 100ms;
  do {
    TryGrabs();
  } while (!Grabbed() && std::chrono::steady_clock::now() < until);
}

void Cover::Raise() {
  const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
  xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_STACK_MODE, above);
}

Cover::Grabs Cover::SendGrabs() {
  Grabs grabs;
  if (!keyboard_ && !keyboardHeld_) {
    grabs.keyboard = xcb_grab_keyboard(connection_, 0, window_, XCB_CURRENT_TIME,
                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  }
  if (!pointer_) {
    grabs.pointer =
        xcb_grab_pointer(connection_, 0, window_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                         window_, XCB_CURSOR_NONE, XCB_CURRENT_TIME);
  }
  return grabs;
}

void Cover::ReadGrabs(const Grabs& grabs) {
  if (grabs.keyboard) {
    auto reply = Get<xcb_grab_keyboard_reply_t>(*grabs.keyboard);
    keyboard_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
  }
  if (grabs.pointer) {
    auto reply = Get<xcb_grab_pointer_reply_t>(*grabs.pointer);
    pointer_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
  }
}

uint8_t Cover::GrabKeyboard() {
  auto reply = Get<xcb_grab_keyboard_reply_t>(xcb_grab_keyboard(
      connection_, 0, window_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
  return reply ? reply->status : uint8_t{XCB_GRAB_STATUS_NOT_VIEWABLE};
}

// Both requests go out before either reply is read: one round trip.
void Cover::TryGrabs() {
  ReadGrabs(SendGrabs());
}

bool Cover::IsProgramCover(xcb_window_t window, pid_t program, xcb_atom_t property) {
  auto reply = Get<xcb_get_property_reply_t>(
      xcb_get_property(connection_, 0, window, property, XCB_ATOM_CARDINAL, 0, 1));
  return program > 0 && reply && reply->format == 32 &&
         xcb_get_property_value_length(reply.get()) == 4 &&
         *static_cast<const uint32_t*>(xcb_get_property_value(reply.get())) ==
             static_cast<uint32_t>(program);
}

std::optional<pid_t> Cover::Owner(xcb_window_t window) {
  const xcb_query_extension_reply_t* resource =
      Connected() ? xcb_get_extension_data(connection_, &ResourceExtension()) : nullptr;
  if (!resource || !resource->present) return std::nullopt;
  // QueryClientIds (X-Resource 1.2) for the client whose id base `window` carries, asking for
  // its local process id; xcb has no binding of it here, so the request is put together as the
  // protocol lays it out.
  constexpr uint8_t kQueryClientIds = 4;
  constexpr uint32_t kLocalClientPid = 2;
  struct {
    uint8_t major = 0;  // xcb fills in the opcodes and the length
    uint8_t minor = kQueryClientIds;
    uint16_t length = 0;
    uint32_t specs = 1;
    uint32_t client = 0;
    uint32_t mask = kLocalClientPid;
  } request;
  request.client = window;
  iovec parts[3]{};  // xcb's own use comes before the request
  parts[2].iov_base = &request;
  parts[2].iov_len = sizeof request;
  xcb_protocol_request_t protocol{1, &ResourceExtension(), kQueryClientIds, 0};
  const unsigned int sequence =
      xcb_send_request(connection_, XCB_REQUEST_CHECKED, &parts[2], &protocol);
  const Reply<uint8_t> reply(static_cast<uint8_t*>(Await(sequence)));
  if (!reply) return std::nullopt;
  const auto word = [&reply](size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, reply.get() + at, sizeof value);
    return value;
  };
  // The reply: 32 bytes, then each id as {client, mask, length in bytes, value}.
  const size_t size = 32 + size_t{word(4)} * 4;
  size_t at = 32;
  for (uint32_t i = 0, n = word(8); i < n && at + 12 <= size; ++i) {
    const uint32_t mask = word(at + 4);
    const uint32_t length = word(at + 8);
    at += 12;
    if (length > size - at) break;
    if (mask == kLocalClientPid && length == 4) return static_cast<pid_t>(word(at));
    at += length;
  }
  return std::nullopt;
}

bool Cover::IsOwnedCover(xcb_window_t window, pid_t program, xcb_atom_t property) {
  return IsProgramCover(window, program, property) && (!pidsKnown_ || Owner(window) == program);
}

bool Cover::Viewable(xcb_window_t window) {
  auto reply =
      Get<xcb_get_window_attributes_reply_t>(xcb_get_window_attributes(connection_, window));
  return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::vector<xcb_window_t> Cover::Children(xcb_window_t window) {
  auto tree = Get<xcb_query_tree_reply_t>(xcb_query_tree(connection_, window));
  if (!tree) return {};
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  return {children, children + xcb_query_tree_children_length(tree.get())};
}

std::vector<xcb_window_t> Cover::TopWindows() {
  std::vector<xcb_window_t> windows = Children(screen_->root);
  xcb_window_t overlay = overlay_;
  if (overlay == XCB_WINDOW_NONE && composite_) {
    // Not taken: the window at the root's corner that the root's children leave out.
    auto at = Get<xcb_translate_coordinates_reply_t>(
        xcb_translate_coordinates(connection_, screen_->root, screen_->root, 0, 0));
    if (at && at->child != XCB_WINDOW_NONE &&
        std::find(windows.begin(), windows.end(), at->child) == windows.end())
      overlay = at->child;
  }
  if (overlay != XCB_WINDOW_NONE) {
    const std::vector<xcb_window_t> inside = Children(overlay);
    windows.insert(windows.end(), inside.begin(), inside.end());
  }
  return windows;
}

xcb_window_t Cover::Marked(pid_t program, xcb_atom_t property) {
  if (program <= 0) return XCB_WINDOW_NONE;
  const std::vector<xcb_window_t> windows = TopWindows();
  const xcb_window_t* children = windows.data();
  const int n = static_cast<int>(windows.size());
  // Every request goes out before the first reply is read: one round trip for them all.
  std::vector<xcb_get_property_cookie_t> cookies;
  cookies.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    cookies.push_back(
        xcb_get_property(connection_, 0, children[i], property, XCB_ATOM_CARDINAL, 0, 1));
  std::vector<xcb_window_t> marked;
  for (int i = 0; i < n; ++i) {
    auto reply = Get<xcb_get_property_reply_t>(cookies[static_cast<size_t>(i)]);
    if (children[i] != window_ && reply && reply->format == 32 &&
        xcb_get_property_value_length(reply.get()) == 4 &&
        *static_cast<const uint32_t*>(xcb_get_property_value(reply.get())) ==
            static_cast<uint32_t>(program))
      marked.push_back(children[i]);
  }
  // The mark says whose window it is meant to be; the server says whose it is.
  for (xcb_window_t window : marked)
    if (!pidsKnown_ || Owner(window) == program) return window;
  return XCB_WINDOW_NONE;
}

xcb_window_t Cover::Find(pid_t program) {
  const xcb_window_t cover = Marked(program, coverAtom_);
  return cover != XCB_WINDOW_NONE && Viewable(cover) ? cover : xcb_window_t{XCB_WINDOW_NONE};
}

bool Cover::Handed(pid_t program) {
  const xcb_window_t cover = Find(program);
  return cover != XCB_WINDOW_NONE && IsProgramCover(cover, program, heldAtom_);
}

void Cover::RestorePanels() {
  for (xcb_window_t dock : hiddenDocks_) xcb_map_window(connection_, dock);
  // Forgotten only once the server has them: a connection that the new instance ends meanwhile
  // lost them, and the next one maps them.
  auto sync = Get<xcb_get_input_focus_reply_t>(xcb_get_input_focus(connection_));
  if (sync) hiddenDocks_.clear();
}

xcb_window_t Cover::Tick(pid_t program) {
  xcb_window_t found = XCB_WINDOW_NONE;
  bool restack = false;
  bool hideDocks = false;
  bool compositorChanged = false;
  while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
    if (compositorNotify_ != 0 && (event->response_type & 0x7F) == compositorNotify_) {
      compositorChanged = true;
      continue;
    }
    switch (event->response_type & 0x7F) {
      case XCB_MAP_NOTIFY: {
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
        if (map->window == window_) break;
        if (map->override_redirect && IsOwnedCover(map->window, program, coverAtom_)) {
          found = map->window;
        } else {
          restack = true;
          if (!map->override_redirect) hideDocks = true;
        }
        break;
      }
      case XCB_CONFIGURE_NOTIFY: {
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event.get());
        if (configure->window == screen_->root)
          Fit();
        else if (configure->window != window_)
          restack = true;
        break;
      }
      case XCB_CIRCULATE_NOTIFY:
        restack = true;
        break;
      case XCB_PROPERTY_NOTIFY:
        if (reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->atom == clientList_)
          hideDocks = true;
        break;
      default:
        break;
    }
  }
  if (compositorChanged) FollowCompositor();
  if (hideDocks) HideDocks();
  if (restack && found == XCB_WINDOW_NONE) Raise();
  if (!Grabbed()) TryGrabs();
  xcb_flush(connection_);
  return found;
}

bool Cover::HandOver(xcb_window_t newCover, pid_t program, const std::function<bool()>& wanted) {
  using namespace std::chrono_literals;
  // Its properties are seen as they change: the mark that it holds the grabs.
  const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
  xcb_change_window_attributes(connection_, newCover, XCB_CW_EVENT_MASK, mask);
  xcb_flush(connection_);
  // The new instance ends this connection as it takes the grabs (under its server grab): the
  // cover holds them until then.
  const auto patience = std::chrono::steady_clock::now() + kHandOverPatience;
  while (std::chrono::steady_clock::now() < patience) {
    if (IsProgramCover(newCover, program, heldAtom_) || WaitForMark(newCover, 100ms)) {
      RestorePanels();
      return Settle(newCover);
    }
    if (xcb_connection_has_error(connection_)) return false;
    if (!wanted() || !Viewable(newCover)) return Resume();
    if (!Grabbed()) TryGrabs();
  }
  // No mark yet: the grabs are let go for a short while only, and taken back when the new
  // instance has not marked them as its own by then, so that no other client holds them for
  // longer; the new instance grabs at the release, which it sees on this cover's focus
  // events. Both spans grow for a loaded machine, where it may run late.
  xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, newCover, XCB_CURRENT_TIME);
  RestorePanels();
  std::chrono::milliseconds open = 4ms;
  std::chrono::milliseconds hold = 6ms;
  for (;;) {
    if (IsProgramCover(newCover, program, heldAtom_)) return Settle(newCover);
    xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    keyboard_ = pointer_ = false;
    xcb_flush(connection_);
    if (WaitForMark(newCover, open) || IsProgramCover(newCover, program, heldAtom_))
      return Settle(newCover);
    TryGrabs();
    xcb_flush(connection_);
    WaitForMark(newCover, hold);
    if (xcb_connection_has_error(connection_)) return false;
    if (!wanted() || !Viewable(newCover)) return Resume();
    open = std::min(open * 2, std::chrono::milliseconds(20));
    hold = std::min(hold * 2, std::chrono::milliseconds(100));
  }
}

// The new instance is gone: the cover holds on, and the panels go again.
bool Cover::Resume() {
  if (!Grabbed()) TryGrabs();
  HideDocks();
  xcb_flush(connection_);
  return false;
}

bool Cover::Settle(xcb_window_t newCover) {
  using namespace std::chrono_literals;
  // The new instance's first second may let its grabs go (its cover shown anew): whenever
  // nobody holds the keyboard the cover's grab gets it, and lets it go at once for the new
  // instance, which grabs at the release.
  // With the keyboard in the grab connection there is nothing to watch over: the new instance
  // holds it already.
  if (keyboardHeld_) return true;
  const auto until = std::chrono::steady_clock::now() + 1s;
  while (std::chrono::steady_clock::now() < until && Viewable(newCover)) {
    if (GrabKeyboard() == XCB_GRAB_STATUS_SUCCESS) {
      xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
      xcb_flush(connection_);
    }
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

bool Cover::WaitForMark(xcb_window_t newCover, std::chrono::milliseconds span) {
  const auto until = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < until) {
    pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    poll(&fd, 1, static_cast<int>(left.count()) + 1);
    bool marked = false;
    while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
      const uint8_t type = event->response_type & 0x7F;
      const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event.get());
      const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
      if (type == XCB_CONFIGURE_NOTIFY && configure->window == screen_->root) Fit();
      if (type == XCB_PROPERTY_NOTIFY && property->window == newCover &&
          property->atom == heldAtom_)
        marked = true;
    }
    if (marked || xcb_connection_has_error(connection_)) return marked;
  }
  return false;
}

}  // namespace varnok::watchdog
