// Which X server a connection reaches: the process behind its local socket, known by its id and
// the moment it started (an id given anew is another process). No X client can write it, unlike
// anything kept on the server, and a new server that took the same display number after the
// one locked went has another.
#pragma once

#include <sys/types.h>

#include <optional>

namespace varnok::watchdog {

struct ServerIdentity {
  pid_t pid = 0;
  unsigned long long started = 0;  // in clock ticks after boot, as /proc tells it
  bool operator==(const ServerIdentity&) const = default;
};

// The server at the other end of the connected socket `fd`; nullopt where the system does not
// tell (a display reached over the network).
std::optional<ServerIdentity> ServerBehind(int fd);
// The server still runs.
bool StillRunning(const ServerIdentity& server);

}  // namespace varnok::watchdog
