#include "platform/linux/LockRequests.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

namespace varnok::platform {

namespace {

constexpr char kLocked = '1';
constexpr char kNotLocked = '0';

std::optional<sockaddr_un> AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, path.data(), path.size());
  return address;
}

// The user of the process at the other end; nothing when the kernel does not say.
std::optional<uid_t> PeerUser(int fd) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
    return std::nullopt;
  return cred.uid;
}

bool SameUser(int fd) {
  const std::optional<uid_t> peer = PeerUser(fd);
  return peer && *peer == ::getuid();
}

}  // namespace

LockRequestListener::LockRequestListener(const std::string& path, FdWatcher& watcher,
                                         std::function<bool()> lock, EventLog& log)
    : path_(path), lock_(std::move(lock)), log_(log) {
  const std::optional<sockaddr_un> address = AddressOf(path_);
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!address || !fd.valid()) {
    log_.LogEvent("lock requests: no socket at " + path_);
    return;
  }
  ::unlink(path_.c_str());
  // Bound but not yet listening, the socket refuses every connection: its mode is narrowed
  // before anyone can reach it.
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
      ::chmod(path_.c_str(), 0600) != 0 || ::listen(fd.get(), 8) != 0) {
    log_.LogEvent("lock requests: cannot listen at " + path_ + ": " + std::strerror(errno));
    return;
  }
  socket_ = std::move(fd);
  watch_ = watcher.WatchReadable(socket_.get(), [this] { AcceptAll(); });
}

LockRequestListener::~LockRequestListener() {
  if (socket_.valid()) ::unlink(path_.c_str());
}

void LockRequestListener::AcceptAll() {
  for (;;) {
    UniqueFd client(::accept4(socket_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!client.valid()) return;
    if (const std::optional<uid_t> peer = PeerUser(client.get()); !peer || *peer != ::getuid()) {
      log_.LogEvent("lock request refused: it came from user " +
                    (peer ? std::to_string(*peer) : std::string("unknown")));
      continue;
    }
    const char answer = lock_() ? kLocked : kNotLocked;
    // The asker may have given up waiting: its end gone is no reason to stop.
    (void)::send(client.get(), &answer, 1, MSG_NOSIGNAL);
  }
}

LockRequestResult RequestLock(const std::string& path, int timeoutMs) {
  const std::optional<sockaddr_un> address = AddressOf(path);
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!address || !fd.valid()) return LockRequestResult::NoInstance;
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
    return LockRequestResult::NoInstance;
  // Only an instance of this user may answer: another user's socket at the path is none.
  if (!SameUser(fd.get())) return LockRequestResult::NoInstance;
  pollfd waiting{.fd = fd.get(), .events = POLLIN, .revents = 0};
  int ready;
  do {
    ready = ::poll(&waiting, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return LockRequestResult::Refused;
  char answer = 0;
  if (::recv(fd.get(), &answer, 1, 0) != 1) return LockRequestResult::Refused;
  return answer == kLocked ? LockRequestResult::Locked : LockRequestResult::Refused;
}

}  // namespace varnok::platform
