// The lock's life on the desktop, from the cover's Show to its Hide, in one place. The lock
// is up exactly while its cover (the form whose role is the lock cover) is shown; when it
// shows, before it maps, the lock is set up step by step in the order Begin() states, and
// when it hides it is taken down in the reverse order. Each step handles its own failure
// where it happens and the lock goes on without what failed, as the steps' own headers say
// (no overlay window: the windows are raised back instead; a grab refused: tried again until
// held, and the lock does not hold until then; no watchdog program: logged). A cover window
// that another client destroys is made again at once under its id (CoverWindow.h), and while
// locked the steps that concern the window run for the new one.
//
// The parts live here or are lent to it: the grabs and the keymap's grab-breaking keys, the
// crash watchdog and the panels (the taskbar the logic hides is the same set of docks); the
// stacking is the desktop's, which also asks it for the focus and the foreground.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

#include "platform/EventLog.h"
#include "platform/qt/CompositorWatch.h"
#include "platform/qt/CoverWindow.h"
#include "platform/qt/CrashWatchdog.h"
#include "platform/qt/DockWindows.h"
#include "platform/qt/GrabBreakKeys.h"
#include "platform/qt/InputGrab.h"
#include "platform/qt/MasterDevices.h"

class QWidget;

namespace varnok::platform {

class LockStacking;

class LockLife : public QObject, public QAbstractNativeEventFilter {
 public:
  LockLife(EventLog& log, LockStacking& stacking);
  ~LockLife() override;
  LockLife(const LockLife&) = delete;
  LockLife& operator=(const LockLife&) = delete;

  // Follows the cover's Show and Hide, and its window's destruction, from now on (on an X
  // display only).
  void Watch();
  void Unwatch();

  // The grabs, an event filter of the desktop's (installed in its order).
  InputGrab& Grab() { return grab_; }
  // The desktop's panels: hidden by the logic as its taskbar, and kept hidden while locked.
  DockWindows& Panels() { return panels_; }

  // The lock holds: its cover is shown over every monitor with the keyboard and the pointer
  // grabbed on it.
  bool Holds() const { return grab_.Covered(); }
  // What keeps the lock from holding, for the event log.
  std::string WhyNotHolding() const { return grab_.Missing(); }
  // `onHolds` runs each time the grabs settle on the shown cover (the trace's `lock covered`).
  void WhenHolds(std::function<void()> onHolds) { grab_.OnCovered(std::move(onHolds)); }
  // `onTaken` runs when another client holds a grab the lock lost (true), and once the lock
  // holds again (false).
  void WhenTaken(std::function<void(bool)> onTaken) { grab_.OnTaken(std::move(onTaken)); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  void Begin(QWidget& cover);
  void End(QWidget& cover);
  void Remake(QWidget& cover);
  // The cover and the windows over the lock into the held overlay window.
  void AdoptAll(QWidget& cover);
  // A compositor started or ended while locked.
  void Relayer(QWidget& cover);

  EventLog& log_;
  LockStacking& stacking_;
  CoverWindow window_;
  InputGrab grab_;
  GrabBreakKeys grabBreak_;
  MasterDevices masters_;
  CompositorWatch compositor_;
  DockWindows panels_;
  // A Qt child of the cover it watches over: it goes with that cover.
  QPointer<CrashWatchdog> watchdog_;
  bool watching_ = false;
};

}  // namespace varnok::platform
