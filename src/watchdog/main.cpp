// varnok-watchdog: started by the program when it locks the screen, with its end of a socket
// as file descriptor 3. While the program is alive and locked it only watches that socket,
// already connected to the display with its cover made and unmapped.
// "U" on it means unlocked: the watchdog ends. The socket closing without it means the
// program died while locked (a signal, an abort, a lost X connection): the watchdog covers
// every monitor, takes the keyboard and the pointer, keeps the panels unmapped and starts the
// program again locked; it lets go once the new instance's lock is up and holds the grabs.
//
// Usage: varnok-watchdog PROGRAM   (the program's executable, started again with --locked)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#include "watchdog/Cover.h"
#include "watchdog/Restart.h"

namespace {

constexpr int kProgramFd = 3;
// The program's own connection to the X server, held and never used: the server cannot see
// the program end while it is open, so after a crash the program's lock window and grabs stay
// up without a gap, until the hand-over lets go of them.
constexpr int kProgramDisplayFd = 4;

// Blocks until the program says it unlocked (true) or the socket closes without it (false).
bool WaitForUnlock() {
  for (;;) {
    char c = 0;
    const ssize_t n = read(kProgramFd, &c, 1);
    if (n == 1 && c == 'U') return true;
    if (n == 0) return false;
    if (n < 0 && errno != EINTR) return false;
  }
}

int TakeOver(varnok::watchdog::Cover& cover, const std::string& program) {
  using namespace std::chrono_literals;
  if (!cover.Connected()) {
    syslog(LOG_ERR, "the program died while locked and the display cannot be reached");
    return 1;
  }
  cover.Hold();
  varnok::watchdog::Restart restart(program);
  const auto started = std::chrono::steady_clock::now();
  bool released = false;
  const auto release = [&released] {
    if (!std::exchange(released, true)) close(kProgramDisplayFd);
  };
  for (;;) {
    const bool fast = std::chrono::steady_clock::now() - started < 1s;
    pollfd fd{cover.Fd(), POLLIN, 0};
    poll(&fd, 1, fast || !cover.Grabbed() ? 5 : 100);
    if (fd.revents & (POLLERR | POLLHUP)) return 1;
    const pid_t program = restart.Running();
    if (const xcb_window_t found = cover.Tick(program); found != XCB_WINDOW_NONE) {
      release();
      // Let go only to that instance, for as long as it runs with its cover up.
      const auto wanted = [&restart, program] {
        restart.Tick();
        return restart.Running() == program;
      };
      if (cover.HandOver(found, wanted)) return 0;
    }
    restart.Tick();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: varnok-watchdog PROGRAM (with the program's socket as fd 3)\n");
    return 2;
  }
  openlog("varnok-watchdog", LOG_PID, LOG_USER);
  // The program started again must not inherit the dead one's connection: it would keep the
  // dead program's grabs alive for good.
  fcntl(kProgramFd, F_SETFD, FD_CLOEXEC);
  fcntl(kProgramDisplayFd, F_SETFD, FD_CLOEXEC);
  // The program's Ctrl+C in a terminal is not ours to die of.
  signal(SIGINT, SIG_IGN);
  signal(SIGHUP, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  // Connected while the program lives: its death costs no connection set-up.
  varnok::watchdog::Cover cover;
  if (WaitForUnlock()) return 0;
  return TakeOver(cover, argv[1]);
}
