// The lock cover's crash watchdog: while the cover is shown a small program of its own
// (varnok-watchdog, beside the executable or in ../libexec/varnok/) watches the program
// through a socket. The cover's hiding, which every unlock and every clean exit does, tells
// it "U" and it ends; if the program dies while the cover is up the socket closes without it, and
// the watchdog covers the screen and starts the program again locked. The cover's X window
// carries _VARNOK_LOCK_COVER (the process id) so the watchdog knows the new instance's cover.
// The two watch each other: a watchdog that ends while the cover is up (its end of the
// socket closes) is started again at once, and the program answers the watchdog's pings from
// its event loop (one that stops answering is killed and started again). The watchdog gets a
// copy of the grab connection that holds the keyboard (InputGrab), and keeps it open while the
// program is dead: the keyboard stays grabbed until the instance it starts adopts it; one made
// anew while locked is handed to it too. Every watchdog that ends is reaped (ChildReaper). The
// protocol is watchdog/Protocol.h.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <sys/types.h>

#include <memory>

#include "platform/qt/ChildReaper.h"

class QWidget;

namespace varnok::platform {

class InputGrab;

class CrashWatchdog : public QObject {
 public:
  // Watches over `cover` (a Qt child of it, it goes with the cover); started and stopped by
  // the lock's owner (LockLife.h) as the cover shows and hides. Each watchdog started gets a
  // copy of `grab`'s keyboard connection, when it has one, and the new one whenever `grab` makes
  // it anew while the watchdog runs.
  CrashWatchdog(QWidget& cover, InputGrab& grab);
  ~CrashWatchdog() override;

  // Starts the watchdog program for the shown cover; logged when there is none or it cannot
  // start, and the lock goes on without one.
  void Start();
  // Tells it "U": the lock ended on purpose. It is reaped once it has ended.
  void Stop();
  // Marks the cover's window again, made anew under its id (CoverWindow.h): the watchdog knows
  // the program's cover by the id it was given and this mark.
  void MarkCover();

 private:
  // Gives the watchdog the grab connection on `fd` in place of the one it holds.
  void HandKeys(int fd);
  // What the watchdog wrote; its end of the socket closing is its death.
  void Read();
  void Close();

  QWidget& cover_;
  InputGrab& grab_;
  pid_t child_ = 0;
  int pipe_ = -1;  // our end; its closing without "U" is the program's death
  std::unique_ptr<QSocketNotifier> notifier_;
  // Watchdogs told to end or killed, reaped as they end (waited for when this goes).
  ChildReaper reaper_;
};

}  // namespace varnok::platform
