// The lock cover's crash watchdog: while the cover is shown a small program of its own
// (varnok-watchdog, beside the executable or in ../libexec/varnok/) watches the program
// through a socket. Hiding the cover, which every unlock and every clean exit does, tells it
// "U" and it ends; if the program dies while the cover is up the socket closes without it, and
// the watchdog covers the screen and starts the program again locked. The cover's X window
// carries _VARNOK_LOCK_COVER (the process id) so the watchdog knows the new instance's cover.
// The two watch each other: a watchdog that ends while the cover is up (its end of the
// socket closes) is started again at once, and the program answers the watchdog's pings from
// its event loop (one that stops answering is killed and started again). The watchdog gets a
// copy of the grab connection that holds the keyboard (InputGrab), and keeps it open while the
// program is dead: the keyboard stays grabbed until the instance it starts adopts it. The
// protocol is watchdog/Protocol.h.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <sys/types.h>

#include <memory>

class QWidget;

namespace varnok::platform {

class CrashWatchdog : public QObject {
 public:
  // Follows the cover's Show and Hide; owned by the cover.
  explicit CrashWatchdog(QWidget& cover);
  ~CrashWatchdog() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Start();
  void Stop();
  void Reap();
  // What the watchdog wrote; its end of the socket closing is its death.
  void Read();
  void Close();

  QWidget& cover_;
  pid_t child_ = 0;
  int pipe_ = -1;  // our end; its closing without "U" is the program's death
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace varnok::platform
