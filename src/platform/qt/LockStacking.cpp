#include "platform/qt/LockStacking.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include "platform/qt/CoverArea.h"
#include "platform/qt/Monitors.h"
#include "platform/qt/Overlay.h"
#include "platform/qt/OwnWindows.h"
#include "platform/qt/X11.h"

namespace varnok::platform {

namespace {

using namespace std::chrono_literals;
// Long enough for the window manager to have made its own choice of focus, short enough
// that a window appearing afterwards still counts as taking the foreground.
constexpr auto kReclaimFor = 300ms;
constexpr const char* kTopmost = "varnokTopmost";
// Later than the two clocks' rounding and a busy moment can make a key look.
constexpr int32_t kLateKeyMs = 10;
constexpr auto kRaiseEvery = 5ms;

// Keys, buttons and pointer motion (XInput 2's come as generic events): none of them
// changes the stacking or the focus, and a flood of them must cost next to nothing here.
bool IsInput(const xcb_generic_event_t& event) {
  switch (event.response_type & ~0x80) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
    case XCB_GE_GENERIC:
      return true;
    default:
      return false;
  }
}

QWidget* OwnUserWindow(xcb_window_t window) {
  QWidget* w = own::Window(window);
  return w && own::IsUserWindow(*w) ? w : nullptr;
}

// A window a user works with that the lock keeps on top and gives the focus: the cover and
// the forms and message boxes over it.
bool Stacked(const QWidget& w) {
  return own::IsUserWindow(w) && (own::IsCover(w) || own::OverLock(w));
}

// The parents of the desktop's top-level windows: the root, and the overlay window while
// the program's windows live there.
bool TopParent(xcb_window_t window) {
  return window == x11::Root() || (window != XCB_NONE && window == overlay::Window());
}

}  // namespace

LockStacking::LockStacking() = default;
LockStacking::~LockStacking() = default;

void LockStacking::Start() {
  if (active_) return;
  active_ = true;
  mapped_.clear();
  keyDelay_.reset();
  // The cover first (it is shown, not yet mapped), then the windows already up above it.
  if (QWidget* cover = own::Cover(); cover && cover->isVisible())
    mapped_.push_back(static_cast<xcb_window_t>(cover->internalWinId()));
  for (QWidget* w : QApplication::topLevelWidgets())
    if (!own::IsCover(*w) && w->isVisible() && Stacked(*w))
      mapped_.push_back(static_cast<xcb_window_t>(w->internalWinId()));
  SelectRootEvents();
  foreground_.SetWatching(true);
  ownFocusSince_ = false;
  activeAtStart_ = foreground_.ActiveWindow();
}

void LockStacking::Stop() {
  if (!active_) return;
  active_ = false;
  mapped_.clear();
  keyDelay_.reset();
  foreground_.SetWatching(false);
  if (xcb_connection_t* c = x11::Connection()) {
    xcb_change_window_attributes(c, x11::Root(), XCB_CW_EVENT_MASK, &rootMask_);
    xcb_flush(c);
  }
}

void LockStacking::SelectRootEvents() {
  xcb_connection_t* c = x11::Connection();
  if (!c || !active_) return;
  const xcb_window_t root = x11::Root();
  // Every window of the desktop that maps, restacks or goes away is seen, so the lock stays
  // on top and the focus can be taken back; so are the monitors' changes and new clients of
  // the window manager.
  constexpr uint32_t kOurs = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                             XCB_EVENT_MASK_PROPERTY_CHANGE;
  x11::Reply<xcb_get_window_attributes_reply_t> attrs(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr));
  const uint32_t current = attrs ? attrs->your_event_mask : 0;
  if ((current & kOurs) == kOurs) return;
  // Qt selects its own anew for every screen it makes: that is its selection now.
  rootMask_ = current;
  const uint32_t mask = current | kOurs;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(c);
}

void LockStacking::SetTopmost(QWidget& w) {
  w.setProperty(kTopmost, true);
  if (w.isVisible()) KeepAbove(w, true);
}

void LockStacking::KeepAbove(QWidget& w, bool mapped) {
  // Through the window manager's state, not Qt's stays-on-top flag: Qt gives a shown
  // window a new X window when that flag changes, and the logic holds the old id.
  x11::AddWmStates(static_cast<xcb_window_t>(w.winId()), x11::Atom("_NET_WM_STATE_ABOVE"), XCB_NONE,
                   mapped);
}

void LockStacking::ApplyFlags(QWidget& w) const {
  QWindow* window = w.windowHandle();
  if (!window) return;
  Qt::WindowFlags flags = w.windowFlags();
  if (active_ && own::OverLock(w)) flags |= Qt::X11BypassWindowManagerHint;
  // On the native window only: the widget's own flags stay as they were, so the window is
  // managed again the next time it shows after the unlock. Qt changes override-redirect in
  // place, so the window keeps its id.
  if (window->flags() != flags) window->setFlags(flags);
}

std::vector<xcb_window_t> LockStacking::Stack() const {
  std::vector<xcb_window_t> stack;
  const QWidget* cover = own::Cover();
  const auto coverId = cover ? static_cast<xcb_window_t>(cover->internalWinId()) : XCB_NONE;
  if (coverId != XCB_NONE) stack.push_back(coverId);
  for (xcb_window_t w : mapped_)
    if (w != coverId) stack.push_back(w);
  return stack;
}

xcb_window_t LockStacking::Top() const {
  return mapped_.empty() ? XCB_NONE : mapped_.back();
}

bool LockStacking::Reclaiming() const {
  return active_ && std::chrono::steady_clock::now() < reclaimUntil_;
}

void LockStacking::Focus(xcb_window_t window) {
  xcb_connection_t* c = x11::Connection();
  if (!c || window == XCB_NONE) return;
  // The current time always wins over the window manager's older timestamps.
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
  xcb_flush(c);
}

xcb_window_t LockStacking::InputFocus() {
  xcb_connection_t* c = x11::Connection();
  if (!c) return XCB_NONE;
  x11::Reply<xcb_get_input_focus_reply_t> reply(
      xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  return reply ? reply->focus : XCB_NONE;
}

void LockStacking::OnMapped(xcb_window_t window) {
  std::erase(mapped_, window);
  mapped_.push_back(window);
  if (xcb_connection_t* c = x11::Connection()) {
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  }
  Focus(window);
}

xcb_window_t LockStacking::TopLevel(xcb_window_t window) {
  xcb_connection_t* c = x11::Connection();
  // PointerRoot and None name no window.
  while (c && window != XCB_NONE && window != XCB_INPUT_FOCUS_POINTER_ROOT && !TopParent(window)) {
    x11::Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    if (!tree || TopParent(tree->parent)) return window;
    window = tree->parent;
  }
  return XCB_NONE;
}

void LockStacking::Reclaim() {
  reclaimUntil_ = std::chrono::steady_clock::now() + kReclaimFor;
  mappedSinceReclaim_.clear();
  FocusTopUnlessOwn();
}

void LockStacking::FocusTopUnlessOwn() {
  const xcb_window_t focus = InputFocus();
  if (OwnUserWindow(focus)) return;
  // The window manager falls back on a window that was there before; one that appeared since
  // takes the foreground as it would anyway, and the guard decides on it.
  if (!mappedSinceReclaim_.empty() &&
      std::ranges::find(mappedSinceReclaim_, TopLevel(focus)) != mappedSinceReclaim_.end())
    return;
  Focus(Top());
}

void LockStacking::CatchUp() {
  if (!active_) return;
  StayAbove::Raise(Stack());
  foreground_.Forget();
  const xcb_window_t now = InputFocus();
  ownFocus_ = OwnUserWindow(now) ? now : XCB_NONE;
  ownFocusSince_ = ownFocusSince_ || ownFocus_ != XCB_NONE;
}

void LockStacking::KeepUpWith(const xcb_generic_event_t& event) {
  const uint8_t type = event.response_type & ~0x80;
  if (!active_ || (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)) return;
  const auto now = std::chrono::steady_clock::now();
  const auto nowMs = static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
  // Both clocks count milliseconds and wrap alike.
  const auto delay =
      static_cast<int32_t>(nowMs - reinterpret_cast<const xcb_key_press_event_t&>(event).time);
  if (!keyDelay_ || delay < *keyDelay_) keyDelay_ = delay;
  if (delay - *keyDelay_ < kLateKeyMs || now - raised_ < kRaiseEvery) return;
  raised_ = now;
  StayAbove::Raise(Stack());
}

bool LockStacking::eventFilter(QObject* watched, QEvent* event) {
  // Every event of every object passes here, each typed key several times: only three types
  // matter, and the test of the type is all that the others cost.
  const QEvent::Type type = event->type();
  if (type != QEvent::Show && type != QEvent::MouseButtonPress && type != own::AboutToHide())
    return false;
  if (!watched->isWidgetType()) return false;
  auto* w = static_cast<QWidget*>(watched);
  // The cover's own Show starts the lock (LockLife.h).
  if (own::IsCover(*w) && w->isWindow()) return false;
  if (type == QEvent::Show && own::IsUserWindow(*w)) {
    // Qt sends Show before it maps the window: the attributes still take effect. The window
    // manager drops a withdrawn window's states, so the topmost one is set at every show.
    ApplyFlags(*w);
    if (w->property(kTopmost).toBool()) KeepAbove(*w, false);
    if (active_ && own::OverLock(*w)) overlay::Adopt(static_cast<xcb_window_t>(w->internalWinId()));
  } else if (type == QEvent::Show && active_ && own::OverLock(*w)) {
    // A menu or a tooltip shown over the lock must be in the overlay window as well to be seen.
    overlay::Adopt(static_cast<xcb_window_t>(w->internalWinId()));
  } else if (type == QEvent::MouseButtonPress && active_) {
    // Above the cover no window manager gives a clicked window the focus: a dialog that was
    // open when the lock came up would otherwise never get its typing back.
    QWidget* top = w->window();
    if (top && Stacked(*top) && !own::IsCover(*top)) {
      const auto window = static_cast<xcb_window_t>(top->internalWinId());
      if (window != XCB_NONE && InputFocus() != window) Focus(window);
    }
  } else if (type == own::AboutToHide() && active_) {
    const auto window = static_cast<xcb_window_t>(w->internalWinId());
    std::erase(mapped_, window);
    if (InputFocus() == window) Focus(Top());
  }
  return false;
}

void LockStacking::TrackFocus(const xcb_generic_event_t& event) {
  const auto type = event.response_type & ~0x80;
  if (type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT) return;
  const auto& focus = reinterpret_cast<const xcb_focus_in_event_t&>(event);
  // Grab and ungrab only lend the keyboard to a grab window; Pointer and the root details
  // say where keys go, not which window has the focus.
  if (focus.mode == XCB_NOTIFY_MODE_GRAB || focus.mode == XCB_NOTIFY_MODE_UNGRAB) return;
  if (focus.detail == XCB_NOTIFY_DETAIL_POINTER || focus.detail == XCB_NOTIFY_DETAIL_POINTER_ROOT ||
      focus.detail == XCB_NOTIFY_DETAIL_NONE || focus.detail == XCB_NOTIFY_DETAIL_INFERIOR)
    return;
  if (type == XCB_FOCUS_IN && OwnUserWindow(focus.event)) {
    ownFocus_ = focus.event;
    ownFocusSince_ = true;
  } else if (type == XCB_FOCUS_OUT && focus.event == ownFocus_)
    ownFocus_ = XCB_NONE;
}

bool LockStacking::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  if (IsInput(*event)) {
    KeepUpWith(*event);
    return false;
  }
  TrackFocus(*event);
  if (!active_) return false;
  overlay::OnEvent(*event);
  foreground_.OnEvent(*event);
  stayAbove_.OnEvent(*event, [this] { return Stack(); });
  if (monitors::MayHaveChanged(*event)) {
    if (QWidget* cover = own::Cover()) cover::Fit(*cover);
    // Once Qt has made its screens for the new monitors, and with them replaced the root's
    // event selection with its own. A change of the active window in between may go unseen.
    foreground_.ForgetActive();
    QTimer::singleShot(0, this, [this] {
      SelectRootEvents();
      foreground_.ForgetActive();
    });
  }
  switch (event->response_type & ~0x80) {
    case XCB_MAP_NOTIFY: {
      const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
      if (map->event == map->window)
        if (const QWidget* w = OwnUserWindow(map->window); w && Stacked(*w)) OnMapped(map->window);
      if (TopParent(map->event) && Reclaiming() && !own::Window(map->window))
        mappedSinceReclaim_.push_back(map->window);
      break;
    }
    case XCB_UNMAP_NOTIFY:
    case XCB_DESTROY_NOTIFY: {
      // Reported once for the program's own windows, and for every window directly on the
      // root (the window manager's frames, override-redirect windows) through the root, or in
      // the overlay window through that.
      const auto* unmap = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
      if (unmap->event == unmap->window) std::erase(mapped_, unmap->window);
      if (unmap->event == unmap->window || TopParent(unmap->event)) Reclaim();
      break;
    }
    case XCB_FOCUS_OUT: {
      // The window manager's choice of focus may land after ours: look again once this
      // event is handled, and take the focus back while the moment lasts. While the keyboard
      // is grabbed, real focus changes come in mode WhileGrabbed.
      const auto* out = reinterpret_cast<xcb_focus_out_event_t*>(event);
      const bool real =
          out->mode == XCB_NOTIFY_MODE_NORMAL || out->mode == XCB_NOTIFY_MODE_WHILE_GRABBED;
      if (Reclaiming() && real && OwnUserWindow(out->event))
        QTimer::singleShot(0, this, [this] {
          if (Reclaiming()) FocusTopUnlessOwn();
        });
      break;
    }
    default:
      break;
  }
  return false;
}

}  // namespace varnok::platform
