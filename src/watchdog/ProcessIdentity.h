// A process known by its id and the moment it started (an id given anew is another process), as
// /proc tells them: no X client can write it, unlike anything kept on the X server. The X server
// a connection reaches is the process behind its local socket: a new server that took the
// display number of the one locked after that one went is another.
#pragma once

#include <sys/types.h>

#include <optional>

namespace varnok::watchdog {

struct ProcessIdentity {
  pid_t pid = 0;
  unsigned long long started = 0;  // in clock ticks after boot
  bool operator==(const ProcessIdentity&) const = default;
};

// The process `pid` while it runs.
std::optional<ProcessIdentity> Identify(pid_t pid);
// The process at the other end of the connected socket `fd`; nullopt where the system does not
// tell (a display reached over the network).
std::optional<ProcessIdentity> PeerOf(int fd);
// The running parent of the process `pid` (which may have ended, not yet reaped) when that
// parent runs `command` (as /proc names it: 15 characters at most).
std::optional<ProcessIdentity> ParentRunning(pid_t pid, const char* command);
// The process still runs.
bool StillRunning(const ProcessIdentity& process);

}  // namespace varnok::watchdog
