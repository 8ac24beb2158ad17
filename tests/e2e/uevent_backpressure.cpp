// Preloaded into the USB testbed for event storms: umockdev hands each uevent to a listener's
// Unix datagram socket without waiting, and ends the testbed when the listener's queue is
// full (a few datagrams). Here a send to a full datagram socket waits for room instead, so a
// storm goes out exactly as fast as the program reads it, as a netlink socket's large buffer
// lets the kernel's events do. Other processes and stream sockets are left alone.
#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

extern "C" ssize_t sendmsg(int fd, const msghdr* msg, int flags) {
  using Send = ssize_t (*)(int, const msghdr*, int);
  static const auto next = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "sendmsg"));
  static const bool testbed = std::strcmp(program_invocation_short_name, "usb-testbed") == 0;
  for (;;) {
    const ssize_t sent = next(fd, msg, flags);
    if (sent >= 0 || errno != EAGAIN || !testbed || (flags & MSG_DONTWAIT)) return sent;
    int type = 0;
    socklen_t size = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type == SOCK_STREAM) {
      errno = EAGAIN;
      return -1;
    }
    // Writable again once the peer's queue has room; a peer that is gone fails the send.
    pollfd room{fd, POLLOUT, 0};
    poll(&room, 1, 1000);
  }
}
