#include "platform/qt/LockLife.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <xcb/xcb.h>

#include "platform/qt/CoverArea.h"
#include "platform/qt/LayeredWindow.h"
#include "platform/qt/LockStacking.h"
#include "platform/qt/Overlay.h"
#include "platform/qt/OwnWindows.h"
#include "platform/qt/X11.h"

namespace varnok::platform {

namespace {

xcb_window_t Id(const QWidget& w) {
  return static_cast<xcb_window_t>(w.internalWinId());
}

}  // namespace

LockLife::LockLife(EventLog& log, LockStacking& stacking)
    : log_(log), stacking_(stacking), grab_(log) {}

LockLife::~LockLife() {
  Unwatch();
}

void LockLife::Watch() {
  if (watching_) return;
  watching_ = true;
  grabBreak_.Prepare();
  qApp->installEventFilter(this);
  // Installed after the grabs' filter, so it runs first: the window is back before they look.
  qApp->installNativeEventFilter(this);
}

void LockLife::Unwatch() {
  if (!watching_) return;
  watching_ = false;
  qApp->removeEventFilter(this);
  qApp->removeNativeEventFilter(this);
}

bool LockLife::eventFilter(QObject* watched, QEvent* event) {
  // Every event of every object passes here: the test of the type is all the others cost.
  const QEvent::Type type = event->type();
  if (type != QEvent::Show && type != QEvent::Hide) return false;
  if (!watched->isWidgetType()) return false;
  auto* w = static_cast<QWidget*>(watched);
  if (!w->isWindow() || !own::IsCover(*w)) return false;
  if (type == QEvent::Show)
    Begin(*w);
  else
    End(*w);
  return false;
}

bool LockLife::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  masters_.OnEvent(*event);
  if (compositor_.Changed(*event)) {
    if (QWidget* cover = own::Cover(); cover && cover->isVisible()) Relayer(*cover);
    return false;
  }
  // The server's own event (one another client sends has the top bit set), as the cover's
  // window sees it.
  if (event->response_type != XCB_DESTROY_NOTIFY) return false;
  const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
  if (destroy->event != destroy->window) return false;
  QWidget* cover = own::Cover();
  if (cover && Id(*cover) == destroy->window) Remake(*cover);
  return false;
}

// Qt sends Show before it maps the window, so every step up to the grab still acts on the
// cover before anyone sees it.
void LockLife::Begin(QWidget& cover) {
  // 1. Fit: the cover maps over every monitor at once, not first over its old area. What its
  // window is made of is noted, to make it again should another client destroy it.
  cover::Fit(cover);
  window_.Note(cover);

  // 2. Layer: into the overlay window before it maps (a mapped window moved there is
  // unmapped and mapped again), and with it every window already up over the lock; then the
  // look that lets the desktop show through it, set before the map as well. Without an
  // overlay window nothing moves and the stacking raises the windows back instead. A
  // compositor that starts or ends from here on is followed (Relayer).
  compositor_.Start();
  if (overlay::Take()) AdoptAll(cover);
  layered::Showing(cover);

  // 3. Stack: from here on the windows over the lock stay above others, take the focus as
  // they map, and the guard's view of the foreground follows the desktop's events.
  stacking_.Start();
  // Every keyboard and pointer is on the core masters the grabs are about to hold, and stays
  // there until the unlock.
  masters_.Start();

  // 4. Grab: the keymap loses its grab-breaking keys first, so no key can end the grabs
  // once held. The keyboard is grabbed on the root by a connection of its own for the whole
  // lock; the pointer lands on the root until the cover is viewable (its MapNotify moves it
  // onto it), so nothing slips past while it maps; refused ones are retried, and the lock does
  // not claim to hold until both are held, the pointer on the cover.
  grabBreak_.Hold();
  grab_.Start();

  // 5. Watchdog: once there is a cover and grabs for it to keep. It is handed the program's
  // X connection, so a crash from here on leaves both up until it covers, and the keyboard's
  // own connection (opened by the grab, just before), which it keeps open until the instance
  // it starts adopts it.
  // One for each cover: an old cover waiting to be deleted keeps its own.
  if (!watchdog_ || watchdog_->parent() != &cover) watchdog_ = new CrashWatchdog(cover, grab_);
  watchdog_->Start();

  // 6. Panels: the logic has hidden those up (as its taskbar); one that maps while locked is
  // hidden too, until the unlock.
  panels_.KeepHidden();
}

// The reverse of Begin(). Qt sends Hide once the cover is unmapped: its grabs have ended
// with it already.
void LockLife::End(QWidget& cover) {
  panels_.Show();
  // "U" before anything else goes: the watchdog must not take an unlock for a crash.
  if (watchdog_ && watchdog_->parent() == &cover) watchdog_->Stop();
  grab_.Stop();
  grabBreak_.Release();
  masters_.Stop();
  stacking_.Stop();
  layered::Hidden(cover);
  overlay::Release();
  compositor_.Stop();
}

void LockLife::AdoptAll(QWidget& cover) {
  overlay::Adopt(Id(cover));
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && own::OverLock(*w)) overlay::Adopt(Id(*w));
}

// A compositor paints its picture of the root's children over the overlay window's
// children: while one runs the lock's windows live on the root, where it draws them, and are
// raised back above others there; without one they live in the overlay window. Either way
// the lock is as it would be had the compositor run, or not, when it came up. The grabs
// follow the cover's unmap and map that the move makes.
void LockLife::Relayer(QWidget& cover) {
  if (x11::SelectionOwned("_NET_WM_CM_S0")) {
    log_.LogEvent("lock: a compositor started");
    overlay::Release();
    layered::CompositorChanged(cover);
  } else {
    log_.LogEvent("lock: the compositor ended");
    // The look first: the cover maps in the overlay window with its background.
    layered::CompositorChanged(cover);
    if (overlay::Take()) AdoptAll(cover);
  }
  // In their order again, the windows over the lock above the cover.
  stacking_.CatchUp();
}

// Qt goes on using the window it knows, unaware: the window is made again under the same id
// before Qt or the grabs handle the event, and mapped where it was, then the steps of Begin()
// that concern the window run for it: its layer (in the overlay window, its look), its stacking
// (under the windows over the lock), the watchdog's mark. The grabs follow its MapNotify (the
// pointer's was lost with it; the keyboard's, on the root, never was). A hidden cover is made
// again unmapped, for the next lock.
void LockLife::Remake(QWidget& cover) {
  const bool shown = cover.isVisible();
  const xcb_window_t parent =
      shown && overlay::Window() != XCB_NONE ? overlay::Window() : x11::Root();
  if (!window_.Remake(cover, parent)) {
    log_.LogEvent("lock: another client destroyed the lock window; it could not be made again");
    return;
  }
  log_.LogEvent("lock: another client destroyed the lock window; made again");
  if (!shown) return;
  layered::Remade(cover);
  if (watchdog_ && watchdog_->parent() == &cover) watchdog_->MarkCover();
  if (xcb_connection_t* c = x11::Connection()) {
    xcb_map_window(c, Id(cover));
    xcb_flush(c);
  }
}

}  // namespace varnok::platform
