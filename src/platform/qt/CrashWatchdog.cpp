#include "platform/qt/CrashWatchdog.h"

#include <QPointer>
#include <QWidget>
#include <QtDebug>

#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "platform/qt/InputGrab.h"
#include "platform/qt/X11.h"
#include "watchdog/Protocol.h"

namespace varnok::platform {
namespace {

using watchdog::kDisplayFd;
using watchdog::kGrabFd;
using watchdog::kSocketFd;
// Where the descriptors wait in the child before they take their numbers, so that none
// overwrites another's source.
constexpr int kParkedDisplayFd = 200;
constexpr int kParkedSocketFd = 201;
constexpr int kParkedGrabFd = 202;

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
  const xcb_atom_t atom = x11::Atom(watchdog::kCoverProperty);
  const uint32_t pid = static_cast<uint32_t>(getpid());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(cover.winId()), atom,
                      XCB_ATOM_CARDINAL, 32, 1, &pid);
  xcb_flush(c);
}

}  // namespace

CrashWatchdog::CrashWatchdog(QWidget& cover, InputGrab& grab)
    : QObject(&cover), cover_(cover), grab_(grab) {}

// The reaper waits for the watchdog told to end here.
CrashWatchdog::~CrashWatchdog() {
  Stop();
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
  // posix_spawn, not fork: copying the page tables of a Qt program before the lock window
  // maps took 20 ms and more; spawning shares them until exec. A session of its own keeps
  // the program's terminal and process group from taking the watchdog along.
  const std::string program = exe.string();
  // The cover's id names our X client for the watchdog, wherever the cover lies.
  std::string coverId = std::to_string(cover_.winId());
  char* const argv[] = {const_cast<char*>(watchdog.c_str()), const_cast<char*>(program.c_str()),
                        coverId.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // The copies stay open across exec (dup2 clears close-on-exec).
  // Our own connection to the X server, held by the watchdog: if we die, the server does not
  // see it, and our cover and grabs stay until the watchdog hands over. The grab connection,
  // which holds the keyboard: the watchdog keeps it open while we are dead. All parked on high
  // numbers first, so no copy overwrites another's source.
  xcb_connection_t* c = x11::Connection();
  const int grab = grab_.KeyboardConnection();
  if (c) posix_spawn_file_actions_adddup2(&actions, xcb_get_file_descriptor(c), kParkedDisplayFd);
  if (grab >= 0) posix_spawn_file_actions_adddup2(&actions, grab, kParkedGrabFd);
  posix_spawn_file_actions_adddup2(&actions, fds[0], kParkedSocketFd);
  posix_spawn_file_actions_adddup2(&actions, kParkedSocketFd, kSocketFd);
  posix_spawn_file_actions_addclose(&actions, kParkedSocketFd);
  if (c) {
    posix_spawn_file_actions_adddup2(&actions, kParkedDisplayFd, kDisplayFd);
    posix_spawn_file_actions_addclose(&actions, kParkedDisplayFd);
  }
  if (grab >= 0) {
    posix_spawn_file_actions_adddup2(&actions, kParkedGrabFd, kGrabFd);
    posix_spawn_file_actions_addclose(&actions, kParkedGrabFd);
  }
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  const int failed = posix_spawn(&child_, argv[0], &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (failed != 0) {
    child_ = 0;
    close(fds[1]);
    qWarning("varnok: cannot start varnok-watchdog: %s", std::strerror(failed));
    return;
  }
  pipe_ = fds[1];
  notifier_ = std::make_unique<QSocketNotifier>(pipe_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Read(); });
  // The newest watchdog gets the grab connection made anew; one whose cover went gets nothing.
  grab_.OnKeysRenewed([self = QPointer<CrashWatchdog>(this)](int fd) {
    if (self) self->HandKeys(fd);
  });
}

void CrashWatchdog::HandKeys(int fd) {
  if (pipe_ < 0 || fd < 0) return;
  char type = watchdog::kGrabConnection;
  watchdog::DescriptorMessage message(&type, 1);
  cmsghdr* rights = CMSG_FIRSTHDR(&message.header);
  rights->cmsg_level = SOL_SOCKET;
  rights->cmsg_type = SCM_RIGHTS;
  rights->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(rights), &fd, sizeof fd);
  if (sendmsg(pipe_, &message.header, MSG_NOSIGNAL | MSG_DONTWAIT) != 1)
    qWarning("varnok: cannot hand the new keyboard connection to the watchdog: %s",
             std::strerror(errno));
}

// The watchdog's pings are answered here, in the event loop: a program that stops running it
// stops answering.
void CrashWatchdog::Read() {
  char buffer[64];
  const ssize_t n = recv(pipe_, buffer, sizeof buffer, MSG_DONTWAIT);
  if (n > 0) {
    for (ssize_t i = 0; i < n; ++i)
      if (buffer[i] == watchdog::kPing)
        (void)!send(pipe_, &watchdog::kAnswer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    return;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  // The watchdog died (killed, most likely): the lock must not go on without one.
  const pid_t dead = std::exchange(child_, 0);
  Close();
  if (dead > 0) {
    kill(dead, SIGKILL);
    reaper_.Add(dead);
  }
  qWarning("varnok: the crash watchdog ended while locked; starting it again");
  if (cover_.isVisible()) Start();
}

void CrashWatchdog::Close() {
  notifier_.reset();
  close(pipe_);
  pipe_ = -1;
}

void CrashWatchdog::MarkCover() {
  if (pipe_ >= 0) MarkCoverWindow(cover_);
}

// The watchdog ends at once on "U".
void CrashWatchdog::Stop() {
  if (pipe_ < 0) return;
  (void)!send(pipe_, &watchdog::kUnlocked, 1, MSG_NOSIGNAL);
  Close();
  reaper_.Add(std::exchange(child_, 0));
}

}  // namespace varnok::platform
