#include "watchdog/ProcessIdentity.h"

#include <sys/socket.h>

#include <fstream>
#include <sstream>
#include <string>

namespace varnok::watchdog {
namespace {

// What /proc/PID/stat says of a process.
struct Stat {
  std::string command;
  pid_t parent = 0;
  unsigned long long started = 0;
  bool ended = false;  // a zombie, not yet reaped by its parent
};

// The command is in parentheses and may hold spaces and parentheses of its own: the fields
// after it are counted from the last closing one. The parent is field 4, the start time 22.
std::optional<Stat> ReadStat(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return std::nullopt;
  const auto open = line.find('(');
  const auto close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  Stat stat;
  stat.command = line.substr(open + 1, close - open - 1);
  std::istringstream fields(line.substr(close + 1));
  std::string state;
  if (!(fields >> state >> stat.parent)) return std::nullopt;
  stat.ended = state == "Z" || state == "X";
  std::string skipped;
  for (int field = 5; field < 22; ++field)
    if (!(fields >> skipped)) return std::nullopt;
  if (!(fields >> stat.started)) return std::nullopt;
  return stat;
}

}  // namespace

std::optional<ProcessIdentity> Identify(pid_t pid) {
  const auto stat = ReadStat(pid);
  if (!stat || stat->ended) return std::nullopt;
  return ProcessIdentity{pid, stat->started};
}

std::optional<ProcessIdentity> PeerOf(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid <= 0)
    return std::nullopt;
  return Identify(peer.pid);
}

std::optional<ProcessIdentity> ParentRunning(pid_t pid, const char* command) {
  // The child may have ended: its parent is known until that parent reaps it.
  const auto child = ReadStat(pid);
  if (!child || child->parent <= 1) return std::nullopt;
  const auto parent = ReadStat(child->parent);
  if (!parent || parent->ended || parent->command != command) return std::nullopt;
  return ProcessIdentity{child->parent, parent->started};
}

bool StillRunning(const ProcessIdentity& process) {
  return Identify(process.pid) == process;
}

}  // namespace varnok::watchdog
