// varnok-watchdog: started by the program when it locks the screen, with the descriptors of
// watchdog/Protocol.h. While the program is alive and locked it watches their socket, pings
// the program every second, and keeps a connection to the display with its cover made and
// unmapped (a connection it loses is made anew). "U" on the socket means unlocked: the
// watchdog ends. The socket closing without it means the program died while locked (a
// signal, an abort, a lost X connection); a program silent for 10 s is hung; the program's X
// connection ended by the X server (another client killed it) is seen on descriptor 4 at
// once, and the program is given 2 s to exit before it is killed. Then, in this
// order: a hung program is killed; a server that does not answer (the program died inside a
// server grab of its own) has descriptor 4 let go; under one server grab the dead program's X
// client (kept open by descriptor 4) is ended, and with it its cover, grabs and hot keys, and
// the cover is mapped over the whole root, raised, takes the focus and the keyboard and the
// pointer; descriptor 4 is closed; the panels are unmapped; the program is started again
// locked. The new instance, once its cover is up, ends the cover's connection under a server
// grab of its own and takes the grabs. Its own connection lost otherwise, the watchdog makes
// sure the program runs, then covers again on a new one: it never ends while the lock is owed,
// and the X server it was started on runs. No answer of the server is waited for without a
// limit: a connection whose answer does not come is given up and made anew.
//
// Usage: varnok-watchdog PROGRAM [COVER]   (the program's executable, and the X window id of
// its lock cover: its X client is known by it wherever the cover lies)
//
// With the program's grab connection on descriptor 5 the keyboard stays grabbed through all of
// it: the watchdog only keeps that connection open, reads and drops its keys while no instance
// runs, and hands it on to the instance it starts; its cover takes the pointer alone. A grab
// connection the program makes anew while locked comes over the socket and takes the old one's
// place. Without one, descriptor 5 is /dev/null: none of the watchdog's own descriptors (its
// cover's connection) may land there, where an instance started again would take it for a
// grab connection.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "watchdog/Connector.h"
#include "watchdog/Cover.h"
#include "watchdog/GrabConnection.h"
#include "watchdog/ProcessIdentity.h"
#include "watchdog/Protocol.h"
#include "watchdog/Restart.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using varnok::watchdog::kDisplayFd;
using varnok::watchdog::kGrabFd;
using varnok::watchdog::kSocketFd;
// A display that cannot be reached for this long is gone, and with it the screen to lock.
constexpr auto kDisplayGoneAfter = 30s;
// A program whose X connection was ended exits by itself within this, or is killed.
constexpr auto kExitWait = 2s;
// A program silent for this long while the X server does not answer either holds the server.
constexpr auto kFrozenHangLimit = 2s;
// How long a new connection is waited for at a time; one that comes later is taken later.
constexpr auto kConnectWait = 500ms;
// A server that has not answered for this long once the program is dead is held in the dead
// program's server grab.
constexpr auto kServerGrabWait = 1s;

// Descriptor 5 is taken while no grab connection is held there, so that nothing else the
// watchdog opens can take its number.
void KeepGrabFdTaken() {
  const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null < 0 || null == kGrabFd) return;
  dup3(null, kGrabFd, O_CLOEXEC);
  close(null);
}

class Watchdog {
 public:
  Watchdog(std::string program, xcb_window_t programCover)
      : restart_(std::move(program), environ), programCover_(programCover) {
    // The server the screen was locked on: the program's connection reaches it.
    if (displayHeld_) server_ = varnok::watchdog::PeerOf(kDisplayFd);
    // Whether a watchdog of its own started the program (before it has handed over, that one
    // answers for it), looked at first: the program may die at once, and its parent reap it.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(kSocketFd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.pid > 0)
      starter_ = varnok::watchdog::ParentRunning(peer.pid, "varnok-watchdog");
    Connect();
  }

  int Run() {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(kSocketFd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0) program_ = peer.pid;
    if (WaitForUnlock()) return 0;
    if (ServerGone()) return EndWithServer();
    return TakeOver();
  }

 private:
  bool Connected() const { return cover_ && cover_->Connected(); }

  // A new connection and cover; false when the display cannot be reached (or not yet: the
  // server has not answered), or is another server's than the one locked.
  bool Connect() {
    int screen = 0;
    xcb_connection_t* c = connector_.Take(kConnectWait, screen);
    if (c == nullptr) return false;
    if (!xcb_connection_has_error(c) && !SameServer(xcb_get_file_descriptor(c))) {
      xcb_disconnect(c);
      if (!serverGone_)
        syslog(LOG_ERR, "another X server has taken the display: the one locked is gone");
      serverGone_ = true;
      return false;
    }
    // A server that let the connection in is there, even when it answers nothing more in time
    // (held in another client's server grab).
    const bool reached = !xcb_connection_has_error(c);
    cover_ = std::make_unique<varnok::watchdog::Cover>(c, screen, hiddenDocks_);
    cover_->KeyboardHeldElsewhere(keyboardHeld_);
    if (reached) unreachableSince_.reset();
    if (Connected()) return true;
    cover_.reset();
    if (!reached && !unreachableSince_) unreachableSince_ = Clock::now();
    return false;
  }
  // The server behind `fd` is the one the screen was locked on. Without a way to tell (a display
  // reached over the network), any is.
  bool SameServer(int fd) {
    const auto server = varnok::watchdog::PeerOf(fd);
    if (!server_) server_ = server;
    return server == server_;
  }
  // The X server the screen was locked on has ended: a server that took its display number
  // since is none of the watchdog's business, and neither is starting the program on it.
  bool ServerGone() const {
    return serverGone_ || (server_ && !varnok::watchdog::StillRunning(*server_));
  }
  int EndWithServer() {
    syslog(LOG_ERR, "the X server the screen was locked on is gone: nothing left to cover");
    return 1;
  }
  bool DisplayGone() const {
    return unreachableSince_ && Clock::now() - *unreachableSince_ >= kDisplayGoneAfter;
  }

  // Blocks until the program says it unlocked (true), the socket closes without it or the
  // program stops answering (false). A lost connection of its own is made anew at once.
  bool WaitForUnlock() {
    using varnok::watchdog::kHangLimit;
    using varnok::watchdog::kPingPeriod;
    auto answered = Clock::now();
    auto ping = Clock::now() + kPingPeriod;
    for (;;) {
      if (ServerGone()) return false;
      if (!Connected()) Connect();
      const auto now = Clock::now();
      if (now >= ping) {
        (void)!send(kSocketFd, &varnok::watchdog::kPing, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        ping = now + kPingPeriod;
      }
      if (now - answered >= kHangLimit && program_ > 0) {
        syslog(LOG_WARNING, "the program (pid %d) has not answered for %lld s: hung; killing it",
               static_cast<int>(program_),
               static_cast<long long>(
                   std::chrono::duration_cast<std::chrono::seconds>(now - answered).count()));
        hung_ = true;
        return false;
      }
      // Silent, and the X server with it: stopped inside a server grab of its own, the program
      // keeps every client waiting, and is not waited for as long.
      if (now - answered >= kFrozenHangLimit && program_ > 0 && ServerSilent()) {
        syslog(LOG_WARNING,
               "the program (pid %d) and the X server do not answer: stopped inside a server "
               "grab; killing it",
               static_cast<int>(program_));
        hung_ = true;
        return false;
      }
      const auto wait =
          std::chrono::duration_cast<std::chrono::milliseconds>(ping - now).count() + 1;
      // The program's connection is only watched for its end, never read: the program reads it.
      pollfd fds[3] = {{kSocketFd, POLLIN, 0},
                       {Connected() ? cover_->Fd() : -1, POLLIN, 0},
                       {displayHeld_ ? kDisplayFd : -1, POLLRDHUP, 0}};
      if (poll(fds, 3, Connected() ? static_cast<int>(wait) : 100) < 0 && errno != EINTR)
        return false;
      if (fds[2].revents != 0) {
        syslog(LOG_WARNING, "the program's connection to the display was ended; covering");
        displayLost_ = true;
        exitBy_ = Clock::now() + kExitWait;
        return false;
      }
      if (fds[1].revents != 0 && cover_->Drain()) {
        syslog(LOG_WARNING, "the connection to the display was lost; connecting again");
      }
      if (fds[0].revents == 0) continue;
      char buffer[64];
      const ssize_t n = Receive(buffer, sizeof buffer);
      for (ssize_t i = 0; i < n; ++i) {
        if (buffer[i] == varnok::watchdog::kUnlocked) return true;
        if (buffer[i] == varnok::watchdog::kAnswer) answered = Clock::now();
      }
      if (n == 0) return false;
      if (n < 0 && errno != EINTR && errno != EAGAIN) return false;
    }
  }

  // Covers, holds the keyboard and the pointer, and starts the program again until its new
  // instance holds them.
  int TakeOver() {
    CheckGrabConnection();
    // A hung program is killed first: stopped inside a server grab of its own it would keep
    // every X call waiting. Its connection, open here still, keeps its cover and grabs up.
    if (hung_) kill(program_, SIGKILL);
    // The cover takes the grabs from the dead (or hung) program's connection, ended under
    // a server grab: its cover, its grabs and its hot keys' passive grabs go (the new instance
    // registers the same hot keys), and no other client runs in between. A connection of its
    // own lost just now is made anew first: the dead program's grabs hold meanwhile.
    if (!Connected()) Connect();
    const bool frozen = LetGoOfDeadServerGrab();
    if (StarterAnswers(frozen)) {
      syslog(LOG_NOTICE,
             "the program died before it took over from the watchdog that started it (pid %d): "
             "that one covers and starts it again",
             static_cast<int>(starter_->pid));
      ReleaseProgramDisplay();
      return 0;
    }
    if (Connected()) {
      if (displayLost_)
        cover_->Hold();
      else
        cover_->Hold(program_, programCover_);
    }
    // Closed before the program starts again, and at once: held any longer it would keep the
    // dead program's cover and grabs up wherever the server grab could not end them.
    ReleaseProgramDisplay();
    if (Connected()) cover_->GrabAtOnce();
    auto since = Clock::now();
    bool look = false;
    TickRestart();
    for (;;) {
      if (ServerGone()) return EndWithServer();
      if (!Connected()) {
        // The program first: it locks as it starts. Then the cover on a new connection.
        TickRestart();
        if (!Connect()) {
          if (DisplayGone()) {
            syslog(LOG_ERR, "the display cannot be reached: nothing left to cover");
            return 1;
          }
          poll(nullptr, 0, 100);
          continue;
        }
        // The new instance ends this connection as it takes the grabs over: done.
        if (cover_->Handed(restart_.Running())) {
          cover_->RestorePanels();
          return 0;
        }
        syslog(LOG_WARNING,
               "the connection to the display was lost while covering; covering again");
        cover_->Hold();
        cover_->GrabAtOnce();
        since = Clock::now();
        look = true;
      }
      const bool fast = Clock::now() - since < 1s;
      pollfd fds[2] = {{cover_->Fd(), POLLIN, 0}, {Reading() ? grab_->Fd() : -1, POLLIN, 0}};
      poll(fds, 2, fast || !cover_->Grabbed() ? 5 : 100);
      DropKeys();
      const pid_t program = restart_.Running();
      xcb_window_t found = cover_->Tick(program);
      // A new connection saw no map: the new instance's cover may be up already.
      if (std::exchange(look, false) && found == XCB_WINDOW_NONE) found = cover_->Find(program);
      if (found != XCB_WINDOW_NONE) {
        // Let go only to that instance, for as long as it runs with its cover up.
        const auto wanted = [this, program] {
          restart_.Tick(GrabHeld());
          return restart_.Running() == program;
        };
        if (cover_->HandOver(found, program, wanted)) return 0;
      }
      TickRestart();
    }
  }

  // The X server gives no answer within kServerGrabWait (a connection still being made has had
  // none so far).
  bool ServerSilent() {
    return Connected() ? !cover_->Answers(kServerGrabWait) : connector_.Pending();
  }
  // The program may have died (or been stopped, then killed) inside a server grab of its own, as
  // it took the grabs from the watchdog that started it: the X server keeps that grab while the
  // copy of its connection here is open, and answers nobody else. The copy is let go when the
  // server does not answer in time (true then); the dead program's cover and grabs go with it.
  bool LetGoOfDeadServerGrab() {
    if (!displayHeld_ || displayLost_) return false;
    if (Connected() && cover_->Answers(kServerGrabWait)) return false;
    syslog(LOG_WARNING,
           "the X server does not answer: letting go of the dead program's connection");
    ReleaseProgramDisplay();
    if (!Connected()) Connect();
    return true;
  }
  // A program started again by a watchdog that still runs and died before it held the grabs
  // (its cover not marked so, or it died inside the server grab in which it takes them) is that
  // watchdog's: it still covers, and starts the program again. Two watchdogs covering would each
  // start an instance, and the one whose instance ends as the second would cover for good.
  bool StarterAnswers(bool diedInServerGrab) {
    if (!starter_ || !varnok::watchdog::StillRunning(*starter_)) return false;
    return diedInServerGrab || !Connected() || !cover_->Handed(program_);
  }
  void ReleaseProgramDisplay() {
    if (displayHeld_) close(kDisplayFd);
    displayHeld_ = false;
  }

  // The keyboard stays with the program's grab connection when it is open here and lives;
  // otherwise the cover takes it.
  void CheckGrabConnection() {
    if (grab_ && grab_->CheckEnded()) {
      LoseGrabConnection();
      return;
    }
    if (grab_)
      syslog(LOG_NOTICE, "the keyboard stays held by the program's grab connection");
    else
      syslog(LOG_WARNING, "no grab connection from the program: the cover takes the keyboard");
    SetKeyboardHeld(grab_ != nullptr);
  }
  void LoseGrabConnection() {
    syslog(LOG_WARNING, "the program's grab connection has ended: the cover takes the keyboard");
    grab_.reset();
    KeepGrabFdTaken();
    SetKeyboardHeld(false);
  }
  // A grab connection of the program's that lives: the instance started next gets it.
  bool GrabHeld() const { return grab_ && !grab_->Ended() && !grab_->CheckEnded(); }

  // Reads the socket as read() would; a grab connection made anew by the program comes with a
  // kGrabConnection byte, and takes the place of the copy held so far.
  ssize_t Receive(char* buffer, size_t size) {
    varnok::watchdog::DescriptorMessage message(buffer, size);
    const ssize_t n = recvmsg(kSocketFd, &message.header, MSG_CMSG_CLOEXEC);
    if (n < 0) return n;
    int fd = -1;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message.header); c; c = CMSG_NXTHDR(&message.header, c))
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
        std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
    if (fd >= 0) TakeGrabConnection(fd);
    return n;
  }
  void TakeGrabConnection(int fd) {
    grab_.reset();
    if (fd != kGrabFd) {
      dup3(fd, kGrabFd, O_CLOEXEC);
      close(fd);
    }
    grab_ = varnok::watchdog::GrabConnection::Adopt(kGrabFd, XCB_WINDOW_NONE);
    if (!grab_) {
      KeepGrabFdTaken();
      return;
    }
    syslog(LOG_NOTICE, "the program made its grab connection anew; holding the new one");
  }
  void SetKeyboardHeld(bool held) {
    keyboardHeld_ = held;
    if (cover_) cover_->KeyboardHeldElsewhere(held);
  }
  // The grab connection's keys are read here only while no instance of the program runs (the
  // one whose X connection was ended may still, until it exits or is killed): one reader at a
  // time, and the one the watchdog starts reads from its start on.
  bool Reading() const {
    return grab_ && restart_.Running() == 0 && (!displayLost_ || programGone_);
  }
  // Keys typed while nobody answers for them are dropped. A connection that ends here (the
  // server reset, a key that kills the grabbing client) leaves the keyboard to the cover.
  void DropKeys() {
    if (!Reading() || grab_->Read(nullptr, 64)) return;
    LoseGrabConnection();
    if (Connected()) cover_->GrabAtOnce();
  }

  // Starts the program again once the one before is gone: a program whose X connection was
  // ended is given kExitWait to exit by itself (its socket closes), then killed.
  void TickRestart() {
    if (displayLost_ && !programGone_) {
      pollfd fd{kSocketFd, POLLIN, 0};
      char buffer[64];
      if (poll(&fd, 1, 0) > 0 && Receive(buffer, sizeof buffer) <= 0) {
        programGone_ = true;
      } else if (Clock::now() >= exitBy_) {
        kill(program_, SIGKILL);
        programGone_ = true;
      }
      if (!programGone_) return;
    }
    // What came before the start is the dead instance's, or nobody's.
    DropKeys();
    // Not while the display cannot be reached: its server may be ending (the program died of
    // it), and a program started now would lock whatever server takes its display number next.
    if (ServerGone() || unreachableSince_) return;
    restart_.Tick(GrabHeld());
  }

  std::vector<xcb_window_t> hiddenDocks_;
  // The program's grab connection (kGrabFd), while it is open here.
  std::unique_ptr<varnok::watchdog::GrabConnection> grab_ =
      varnok::watchdog::GrabConnection::Adopt(kGrabFd, XCB_WINDOW_NONE);
  bool keyboardHeld_ = false;  // by grab_: the cover leaves the keyboard alone
  varnok::watchdog::Connector connector_;
  std::unique_ptr<varnok::watchdog::Cover> cover_;
  varnok::watchdog::Restart restart_;
  std::optional<Clock::time_point> unreachableSince_;
  pid_t program_ = 0;  // the program that started us: the socket's peer
  // The watchdog that started that program, when one did and it runs.
  std::optional<varnok::watchdog::ProcessIdentity> starter_;
  xcb_window_t programCover_;  // its lock cover, XCB_WINDOW_NONE when not named
  bool hung_ = false;
  // The program's X connection is open here (kDisplayFd), and the X server ended it.
  bool displayHeld_ = fcntl(kDisplayFd, F_GETFD) != -1;
  bool displayLost_ = false;
  bool programGone_ = false;
  Clock::time_point exitBy_{};
  // The X server the screen was locked on, when the system tells; a new connection must reach it.
  std::optional<varnok::watchdog::ProcessIdentity> server_;
  bool serverGone_ = false;  // another server took the display
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr,
                 "usage: varnok-watchdog PROGRAM [COVER] (with the program's socket as fd 3)\n");
    return 2;
  }
  // To the program's output as well (the watchdog inherits it), where its log is looked for.
  openlog("varnok-watchdog", LOG_PID | LOG_PERROR, LOG_USER);
  // The program started again must not inherit the dead one's connection: it would keep the
  // dead program's grabs alive for good.
  fcntl(kSocketFd, F_SETFD, FD_CLOEXEC);
  fcntl(kDisplayFd, F_SETFD, FD_CLOEXEC);
  // The grab connection goes on to the program started again deliberately (Restart), never by
  // accident to any other child. Without one its number is taken at once.
  if (fcntl(kGrabFd, F_SETFD, FD_CLOEXEC) == -1) KeepGrabFdTaken();
  // The program's Ctrl+C in a terminal is not ours to die of.
  signal(SIGINT, SIG_IGN);
  signal(SIGHUP, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  // Connected while the program lives: its death costs no connection set-up.
  const auto cover = argc == 3 ? std::strtoul(argv[2], nullptr, 10) : 0;
  Watchdog watchdog(argv[1], static_cast<xcb_window_t>(cover));
  return watchdog.Run();
}
