#include "platform/qt/InputGrab.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/LinuxProcess.h"
#include "platform/qt/Overlay.h"
#include "platform/qt/OwnWindows.h"
#include "platform/qt/Trace.h"
#include "platform/qt/X11.h"
#include "watchdog/Protocol.h"

namespace varnok::platform {

namespace {

using namespace std::chrono_literals;
constexpr auto kFastPeriod = 5ms;
constexpr auto kFastFor = 1s;
constexpr auto kSlowPeriod = 100ms;
// After grabs held on the cover were lost, once the fast second is over.
constexpr auto kLostPeriod = 20ms;
constexpr uint8_t kRequestFailed = watchdog::GrabConnection::kFailed;
// How long a grab of the grab connection waits for its answer; a later one is read with the keys.
constexpr auto kAnswerWait = 50ms;

const char* StatusText(uint8_t status) {
  switch (status) {
    case XCB_GRAB_STATUS_ALREADY_GRABBED:
      return "another client holds a grab";
    case XCB_GRAB_STATUS_INVALID_TIME:
      return "invalid time";
    case XCB_GRAB_STATUS_NOT_VIEWABLE:
      return "window not viewable";
    case XCB_GRAB_STATUS_FROZEN:
      return "frozen by another grab";
    case watchdog::GrabConnection::kNoAnswer:
      return "no answer from the X server yet";
    default:
      return "request failed";
  }
}

}  // namespace

InputGrab::InputGrab(EventLog& log) : log_(log) {
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Try(); });
  // Started again by the crash watchdog: the grab connection that held the keyboard while no
  // instance ran comes on a descriptor of its own.
  if (TakeEnvironmentFlag(watchdog::kKeyboardHeldVariable))
    inherited_ = watchdog::GrabConnection::Adopt(watchdog::kGrabFd, x11::Root());
  // Otherwise one is made now and kept from lock to lock: a lock must not need a new client of
  // the X server, which may have none left to give by then. Where none can be made now, the
  // lock asks again (and logs).
  else
    KeepKeys(OpenKeysConnection());
}

InputGrab::~InputGrab() {
  Stop();
}

void InputGrab::Start() {
  if (wanted_) return;
  wanted_ = true;
  since_ = std::chrono::steady_clock::now();
  failureLogged_ = false;
  traced_ = false;
  coveredOn_ = XCB_NONE;
  lastFailure_ = XCB_GRAB_STATUS_SUCCESS;
  keysLogged_ = false;
  heldOnCover_ = lost_ = takenTold_ = false;
  OpenKeys();
  // A grab's answer that came after the last unlock's ungrab proves nothing: asked again.
  if (keys_) keys_->ForgetGrab();
  Try();
}

int InputGrab::KeyboardConnection() const {
  return keys_ ? keys_->Fd() : -1;
}

void InputGrab::OpenKeys() {
  // The one kept since the start or the last lock, while it lives.
  if (keys_ && !keys_->CheckEnded()) return;
  CloseKeys();
  if (inherited_ && !inherited_->CheckEnded()) {
    KeepKeys(std::move(inherited_));
    trace::Line("keyboard connection adopted %lld", trace::NowNs());
    return;
  }
  inherited_.reset();
  std::string error;
  KeepKeys(watchdog::GrabConnection::Open(error));
  if (!keys_ && !keysLogged_) {
    log_.LogEvent("lock: no connection of its own for the keyboard (" + error +
                  "); it is grabbed on the program's connection");
    keysLogged_ = true;
  }
}

std::unique_ptr<watchdog::GrabConnection> InputGrab::OpenKeysConnection() {
  std::string ignored;
  return watchdog::GrabConnection::Open(ignored);
}

void InputGrab::KeepKeys(std::unique_ptr<watchdog::GrabConnection> connection) {
  keys_ = std::move(connection);
  if (!keys_) return;
  // Read while unlocked too: what the server sends every client (a keymap change) must not
  // pile up unread.
  keysNotifier_ = std::make_unique<QSocketNotifier>(keys_->Fd(), QSocketNotifier::Read);
  QObject::connect(keysNotifier_.get(), &QSocketNotifier::activated, keysNotifier_.get(),
                   [this] { ForwardKeys(); });
}

void InputGrab::CloseKeys() {
  if (!keys_) return;
  // Let go of later: this may run in the notifier's own signal.
  keysNotifier_->setEnabled(false);
  keysNotifier_.release()->deleteLater();
  keys_->UngrabKeyboard();
  keys_.reset();
}

uint8_t InputGrab::GrabKeys() {
  // Without the grab connection the keyboard is GrabOn's.
  if (!keys_ || keys_->Held()) return XCB_GRAB_STATUS_SUCCESS;
  const uint8_t status = keys_->GrabKeyboard(kAnswerWait);
  // Keys that came while the answer was awaited. An end is left to the notifier, which sees it.
  DeliverKeys();
  return keys_->Held() ? uint8_t{XCB_GRAB_STATUS_SUCCESS} : status;
}

bool InputGrab::DeliverKeys() {
  const bool alive = keys_->Read([this](const xcb_key_press_event_t& key) {
    if (wanted_) Forward(key);
  });
  if (xcb_connection_t* c = x11::Connection()) xcb_flush(c);
  return alive;
}

void InputGrab::ForwardKeys() {
  if (!keys_ || DeliverKeys()) return;
  // Not by another client (it cannot name it): the server reset, or a key that kills the
  // grabbing client. A new one is made at once.
  CloseKeys();
  if (!wanted_) {
    // Unlocked: one is kept ready for the next lock.
    KeepKeys(OpenKeysConnection());
    return;
  }
  log_.LogEvent("lock: the keyboard's own connection ended; making a new one");
  OpenKeys();
  // The crash watchdog holds a copy of the one that ended: it is given the new one.
  if (keys_ && onKeysRenewed_) onKeysRenewed_(keys_->Fd());
  Try();
}

// To the program's window that has the focus, else to the cover: the key reaches the program as
// one typed into its own window would.
void InputGrab::Forward(const xcb_key_press_event_t& key) {
  xcb_connection_t* c = x11::Connection();
  if (!c) return;
  xcb_window_t to = XCB_NONE;
  if (const QWindow* focus = QGuiApplication::focusWindow())
    to = static_cast<xcb_window_t>(focus->winId());
  else if (const QWidget* cover = own::Cover())
    to = static_cast<xcb_window_t>(cover->internalWinId());
  if (to == XCB_NONE) return;
  xcb_key_press_event_t event = key;
  event.event = to;
  event.child = XCB_NONE;
  xcb_send_event(c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
}

void InputGrab::Stop() {
  if (!wanted_) return;
  wanted_ = false;
  // The lock ends: what was taken from it no longer matters.
  if (takenTold_ && onTaken_) onTaken_(false);
  heldOnCover_ = lost_ = takenTold_ = false;
  timer_.stop();
  // Kept for the next lock, its grab let go.
  if (keys_) keys_->UngrabKeyboard();
  xcb_connection_t* c = x11::Connection();
  if (!c) return;
  if (on_[kKeyboard] != XCB_NONE) xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
  if (on_[kPointer] != XCB_NONE) xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
  on_[kKeyboard] = on_[kPointer] = XCB_NONE;
  xcb_flush(c);
}

xcb_window_t InputGrab::Target() const {
  const QWidget* cover = own::Cover();
  return cover && cover->isVisible() ? static_cast<xcb_window_t>(cover->internalWinId())
                                     : x11::Root();
}

bool InputGrab::KeyboardHeld(xcb_window_t window) const {
  return keys_ ? keys_->Held() : on_[kKeyboard] == window;
}

bool InputGrab::Settled() const {
  const xcb_window_t target = Target();
  return target != XCB_NONE && KeyboardHeld(target) && on_[kPointer] == target;
}

bool InputGrab::Covered() const {
  return Target() != x11::Root() && Settled();
}

std::string InputGrab::Missing() const {
  if (Covered()) return {};
  if (Target() == x11::Root()) return "no lock window shown";
  if (!wanted_ || lastFailure_ == XCB_GRAB_STATUS_SUCCESS)
    return "keyboard or pointer not on the lock window yet";
  return std::string("keyboard or pointer not grabbed: ") + StatusText(lastFailure_);
}

uint8_t InputGrab::GrabOn(xcb_window_t window) {
  xcb_connection_t* c = x11::Connection();
  if (!c || window == XCB_NONE) return kRequestFailed;
  // Both requests go out before either reply is read: one round trip.
  const bool needKeyboard = !keys_ && on_[kKeyboard] != window;
  const bool needPointer = on_[kPointer] != window;
  xcb_grab_keyboard_cookie_t keyboard{};
  xcb_grab_pointer_cookie_t pointer{};
  if (needKeyboard)
    keyboard =
        xcb_grab_keyboard(c, 1, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  if (needPointer) {
    constexpr uint16_t mask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                              XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                              XCB_EVENT_MASK_LEAVE_WINDOW;
    pointer = xcb_grab_pointer(c, 1, window, mask, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                               XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
  }
  uint8_t worst = XCB_GRAB_STATUS_SUCCESS;
  auto settle = [&](Device device, uint8_t status) {
    if (status == XCB_GRAB_STATUS_SUCCESS)
      on_[device] = window;
    else
      worst = status;
  };
  if (needKeyboard) {
    xcb_generic_error_t* error = nullptr;
    x11::Reply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(c, keyboard, &error));
    x11::Reply<xcb_generic_error_t> freeError(error);
    settle(kKeyboard, reply ? reply->status : kRequestFailed);
  }
  if (needPointer) {
    xcb_generic_error_t* error = nullptr;
    x11::Reply<xcb_grab_pointer_reply_t> reply(xcb_grab_pointer_reply(c, pointer, &error));
    x11::Reply<xcb_generic_error_t> freeError(error);
    settle(kPointer, reply ? reply->status : kRequestFailed);
  }
  return worst;
}

void InputGrab::Try() {
  if (!wanted_) return;
  const xcb_window_t target = Target();
  // The keyboard first, on the root by its own connection.
  const uint8_t keys = GrabKeys();
  uint8_t status = GrabOn(target);
  // Started again by the crash watchdog, whose cover holds the grabs: taken from it.
  if (status == XCB_GRAB_STATUS_ALREADY_GRABBED && target != x11::Root()) {
    WatchWatchdog();
    status = TakeFromWatchdog(target);
  }
  // The lock window maps a moment after it is shown: hold the input on the root meanwhile.
  if (status == XCB_GRAB_STATUS_NOT_VIEWABLE && target != x11::Root()) GrabOn(x11::Root());
  if (status == XCB_GRAB_STATUS_SUCCESS) status = keys;
  const bool held =
      (keys_ ? keys_->Held() : on_[kKeyboard] != XCB_NONE) && on_[kPointer] != XCB_NONE;
  if (held && !traced_) {
    traced_ = true;
    trace::Line("grab held %lld", trace::NowNs());
  }
  if (Settled()) {
    timer_.stop();
    const bool covered = target != x11::Root();
    if (covered) {
      heldOnCover_ = true;
      lost_ = false;
      if (takenTold_) {
        takenTold_ = false;
        trace::Line("grab back %lld", trace::NowNs());
        if (onTaken_) onTaken_(false);
      }
    }
    // Told once each time the grabs come to rest on the cover: a grab of the program's own
    // ending (a hot key's, a menu's) makes Try run again on grabs that are still there.
    if (covered && coveredOn_ == target) return;
    coveredOn_ = covered ? target : xcb_window_t{XCB_NONE};
    if (covered) {
      trace::Line("lock covered %lld", trace::NowNs());
      MarkHeld(target);
    }
    if (failureLogged_) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - since_)
                          .count();
      log_.LogEvent("lock: keyboard and pointer grabbed after " + std::to_string(ms) + " ms");
      failureLogged_ = false;
    }
    if (covered && onCovered_) onCovered_();
    return;
  }
  coveredOn_ = XCB_NONE;
  if (!held) Report(status);
  if (lost_ && !takenTold_ && status == XCB_GRAB_STATUS_ALREADY_GRABBED) {
    takenTold_ = true;
    trace::Line("grab taken by another client %lld", trace::NowNs());
    if (onTaken_) onTaken_(true);
  }
  if (status == XCB_GRAB_STATUS_ALREADY_GRABBED) WatchWatchdog();
  Schedule();
}

// Told to the crash watchdog that covers after a crash: it lets go of the screen now (it has
// already, when the grabs were taken from it).
void InputGrab::MarkHeld(xcb_window_t cover) {
  xcb_connection_t* c = x11::Connection();
  if (!c) return;
  const auto pid = static_cast<uint32_t>(getpid());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, cover, x11::Atom(watchdog::kHeldProperty),
                      XCB_ATOM_CARDINAL, 32, 1, &pid);
  xcb_flush(c);
}

void InputGrab::WatchWatchdog() {
  const auto now = std::chrono::steady_clock::now();
  if (now - watchdogLooked_ < kSlowPeriod) return;
  watchdogLooked_ = now;
  parentWatchdog_ = XCB_NONE;
  xcb_connection_t* c = x11::Connection();
  if (!c) return;
  // On the root, or in the overlay window with the program's own.
  std::vector<xcb_window_t> children;
  for (xcb_window_t parent : {x11::Root(), overlay::Window()}) {
    if (parent == XCB_NONE) continue;
    x11::Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr));
    if (!tree) continue;
    const xcb_window_t* ids = xcb_query_tree_children(tree.get());
    children.insert(children.end(), ids, ids + xcb_query_tree_children_length(tree.get()));
  }
  const xcb_atom_t atom = x11::Atom(watchdog::kWatchdogProperty);
  std::vector<xcb_get_property_cookie_t> cookies;
  for (xcb_window_t child : children)
    cookies.push_back(xcb_get_property(c, 0, child, atom, XCB_ATOM_CARDINAL, 0, 1));
  for (size_t i = 0; i < children.size(); ++i) {
    x11::Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookies[i], nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) != 4) continue;
    const uint32_t mask[] = {XCB_EVENT_MASK_FOCUS_CHANGE};
    xcb_change_window_attributes(c, children[i], XCB_CW_EVENT_MASK, mask);
    if (*static_cast<const uint32_t*>(xcb_get_property_value(reply.get())) ==
        static_cast<uint32_t>(getppid()))
      parentWatchdog_ = children[i];
  }
  xcb_flush(c);
}

uint8_t InputGrab::TakeFromWatchdog(xcb_window_t cover) {
  xcb_connection_t* c = x11::Connection();
  if (!c || parentWatchdog_ == XCB_NONE) return XCB_GRAB_STATUS_ALREADY_GRABBED;
  // Held for two round trips; let go on every path.
  xcb_grab_server(c);
  const uint8_t status = TakeUnderServerGrab(cover);
  xcb_ungrab_server(c);
  xcb_flush(c);
  if (status == XCB_GRAB_STATUS_SUCCESS)
    trace::Line("grabs taken from the watchdog %lld", trace::NowNs());
  return status;
}

uint8_t InputGrab::TakeUnderServerGrab(xcb_window_t cover) {
  xcb_connection_t* c = x11::Connection();
  const xcb_window_t watchdog = parentWatchdog_;
  // Both windows are looked at again now that nothing can change them: our cover viewable
  // (the grabs cannot fail on it), the watchdog's up and still the one that started us (its
  // cover's id may have gone to another client's window since it was looked for).
  auto ours = xcb_get_window_attributes(c, cover);
  auto theirs = xcb_get_window_attributes(c, watchdog);
  auto mark = xcb_get_property(c, 0, watchdog, x11::Atom(watchdog::kWatchdogProperty),
                               XCB_ATOM_CARDINAL, 0, 1);
  x11::Reply<xcb_get_window_attributes_reply_t> oursReply(
      xcb_get_window_attributes_reply(c, ours, nullptr));
  x11::Reply<xcb_get_window_attributes_reply_t> theirsReply(
      xcb_get_window_attributes_reply(c, theirs, nullptr));
  x11::Reply<xcb_get_property_reply_t> markReply(xcb_get_property_reply(c, mark, nullptr));
  const bool ready = oursReply && oursReply->map_state == XCB_MAP_STATE_VIEWABLE && theirsReply &&
                     theirsReply->map_state == XCB_MAP_STATE_VIEWABLE && markReply &&
                     xcb_get_property_value_length(markReply.get()) == 4 &&
                     *static_cast<const uint32_t*>(xcb_get_property_value(markReply.get())) ==
                         static_cast<uint32_t>(getppid());
  if (!ready) return XCB_GRAB_STATUS_ALREADY_GRABBED;
  xcb_kill_client(c, watchdog);
  parentWatchdog_ = XCB_NONE;
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, cover, XCB_CURRENT_TIME);
  const uint8_t status = GrabOn(cover);
  // Marked before the server lets the watchdog run again: it sees the mark when it finds its
  // connection gone, and ends instead of covering again.
  if (status == XCB_GRAB_STATUS_SUCCESS) MarkHeld(cover);
  return status;
}

void InputGrab::Report(uint8_t status) {
  // Once per reason, not once per try.
  if (status != lastFailure_) trace::Line("grab failed: %s", StatusText(status));
  lastFailure_ = status;
  if (failureLogged_ || std::chrono::steady_clock::now() - since_ < kFastFor) return;
  failureLogged_ = true;
  log_.LogEvent(std::string("lock: keyboard or pointer not grabbed for 1 s (") +
                StatusText(status) + "); still trying");
}

void InputGrab::Lost() {
  if (!heldOnCover_ || lost_) return;
  lost_ = true;
  trace::Line("grab lost %lld", trace::NowNs());
  // The fast tries again, and the late success logged with the time from the loss.
  since_ = std::chrono::steady_clock::now();
  failureLogged_ = false;
}

void InputGrab::Schedule() {
  const bool fast = std::chrono::steady_clock::now() - since_ < kFastFor;
  const auto period = fast ? kFastPeriod : lost_ ? kLostPeriod : kSlowPeriod;
  if (!timer_.isActive() || timer_.intervalAsDuration() != period) timer_.start(period);
}

bool InputGrab::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (!wanted_ || eventType != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  switch (event->response_type & ~0x80) {
    case XCB_MAP_NOTIFY: {
      // The lock window became viewable: move the grabs onto it at once.
      const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
      if (map->event == map->window && map->window == Target() && !Settled()) Try();
      break;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
      // A keyboard grab of the program's own ended: a pop-up menu (a text box's) took the
      // grabs over and let them go as it closed. Take them back at once.
      // With the grab connection no other client can hold the keyboard: its own grab ended.
      const auto* focus = reinterpret_cast<xcb_focus_in_event_t*>(event);
      const bool ours = keys_ != nullptr;
      if (focus->mode == XCB_NOTIFY_MODE_UNGRAB) {
        on_[kKeyboard] = on_[kPointer] = XCB_NONE;
        if (keys_) keys_->ForgetGrab();
        Lost();
        Try();
      }
      // The grab connection's grab moves the focus away from the program's window and back in
      // Qt's eyes only: Qt would deactivate the logon dialog (its caret and typing gone).
      return ours && (focus->mode == XCB_NOTIFY_MODE_GRAB || focus->mode == XCB_NOTIFY_MODE_UNGRAB);
    }
    case XCB_UNMAP_NOTIFY:
    case XCB_DESTROY_NOTIFY: {
      // A grab ends with its window's visibility; take it again elsewhere.
      const auto* unmap = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
      if (unmap->event != unmap->window) break;
      bool lost = false;
      for (xcb_window_t& on : on_)
        if (on == unmap->window) on = XCB_NONE, lost = true;
      if (lost) {
        Lost();
        Try();
      }
      break;
    }
    default:
      break;
  }
  return false;
}

}  // namespace varnok::platform
