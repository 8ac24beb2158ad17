#include "platform/qt/ForegroundCache.h"

#include "platform/qt/WindowTitle.h"
#include "platform/qt/X11.h"

namespace varnok::platform {

namespace {

// Another client's window may be gone by the time the request arrives: its error is dropped
// here instead of reaching Qt's log.
void SelectQuietly(xcb_window_t window, uint32_t mask) {
  xcb_connection_t* c = x11::Connection();
  if (!c || window == XCB_NONE) return;
  const auto cookie = xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &mask);
  xcb_discard_reply(c, cookie.sequence);
}

}  // namespace

ForegroundCache::~ForegroundCache() {
  SetWatching(false);
}

void ForegroundCache::SetWatching(bool watching) {
  if (!watching) Follow(XCB_NONE);
  watching_ = watching;
  active_.reset();
}

xcb_window_t ForegroundCache::ActiveWindow() {
  if (watching_ && active_) return *active_;
  const auto active =
      x11::Property32(x11::Root(), x11::Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
  const xcb_window_t window = active.empty() ? XCB_NONE : active.front();
  if (watching_) active_ = window;
  return window;
}

std::string ForegroundCache::Title(xcb_window_t window) {
  if (!watching_) return x11::WindowTitle(window);
  if (window == titled_ && title_) return *title_;
  // Selected before the read, so no change after it goes unseen.
  Follow(window);
  title_ = x11::WindowTitle(window);
  return *title_;
}

void ForegroundCache::Follow(xcb_window_t window) {
  if (window == titled_) return;
  // One foreign window at a time: the previous one's events stop.
  SelectQuietly(titled_, XCB_EVENT_MASK_NO_EVENT);
  titled_ = window;
  title_.reset();
  SelectQuietly(titled_, XCB_EVENT_MASK_PROPERTY_CHANGE);
  if (xcb_connection_t* c = x11::Connection()) xcb_flush(c);
}

void ForegroundCache::OnEvent(const xcb_generic_event_t& event) {
  if ((event.response_type & ~0x80) != XCB_PROPERTY_NOTIFY) return;
  const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
  if (change.window == x11::Root() && change.atom == x11::Atom("_NET_ACTIVE_WINDOW"))
    active_.reset();
  else if (change.window == titled_ && titled_ != XCB_NONE && x11::IsTitleProperty(change.atom))
    title_.reset();
}

}  // namespace varnok::platform
