#include "platform/qt/CrashWatchdog.h"

#include <QEvent>
#include <QWidget>
#include <QtDebug>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/qt/X11.h"

namespace varnok::platform {
namespace {

constexpr char kCoverProperty[] = "_VARNOK_LOCK_COVER";
constexpr int kWatchdogPipeFd = 3;

// Beside the executable in a build or a portable copy, in libexec when installed.
std::string WatchdogPath(const std::filesystem::path& exe) {
  const std::filesystem::path dir = exe.parent_path();
  for (const auto& candidate :
       {dir / "varnok-watchdog", dir / ".." / "libexec" / "varnok" / "varnok-watchdog"}) {
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

void MarkCoverWindow(QWidget& cover) {
  xcb_connection_t* c = x11::Connection();
  if (!c) return;
  const xcb_atom_t atom = x11::Atom(kCoverProperty);
  const uint32_t pid = static_cast<uint32_t>(getpid());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(cover.winId()), atom,
                      XCB_ATOM_CARDINAL, 32, 1, &pid);
  xcb_flush(c);
}

}  // namespace

CrashWatchdog::CrashWatchdog(QWidget& cover) : QObject(&cover), cover_(cover) {
  cover.installEventFilter(this);
}

CrashWatchdog::~CrashWatchdog() {
  Stop();
}

bool CrashWatchdog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &cover_) {
    if (event->type() == QEvent::Show) Start();
    if (event->type() == QEvent::Hide) Stop();
  }
  return false;
}

void CrashWatchdog::Start() {
  if (pipe_ >= 0) return;
  MarkCoverWindow(cover_);
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::string watchdog = error ? std::string() : WatchdogPath(exe);
  if (watchdog.empty()) {
    qWarning("varnok: no varnok-watchdog beside the program: a crash while locked unlocks");
    return;
  }
  // A socket rather than a pipe: telling a watchdog that died itself must not kill the
  // program with SIGPIPE (send with MSG_NOSIGNAL).
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return;
  // Everything exec needs is made before the fork: only async-signal-safe calls follow it.
  const std::string program = exe.string();
  char* const argv[] = {const_cast<char*>(watchdog.c_str()), const_cast<char*>(program.c_str()),
                        nullptr};
  const pid_t child = fork();
  if (child == 0) {
    // A session of its own, and orphaned at once: the program's terminal, its process group
    // and its end take the watchdog nowhere, and the program never has to reap it.
    setsid();
    if (fork() != 0) _exit(0);
    // The copy dup2 makes stays open across exec; a descriptor that already has the number
    // only loses its close-on-exec flag.
    if (fds[0] == kWatchdogPipeFd) {
      fcntl(fds[0], F_SETFD, 0);
    } else {
      dup2(fds[0], kWatchdogPipeFd);
    }
    execv(argv[0], argv);
    _exit(127);
  }
  close(fds[0]);
  if (child < 0) {
    close(fds[1]);
    return;
  }
  waitpid(child, nullptr, 0);
  pipe_ = fds[1];
}

void CrashWatchdog::Stop() {
  if (pipe_ < 0) return;
  const char unlocked = 'U';
  (void)!send(pipe_, &unlocked, 1, MSG_NOSIGNAL);
  close(pipe_);
  pipe_ = -1;
}

}  // namespace varnok::platform
