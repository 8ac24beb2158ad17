#include "watchdog/ServerIdentity.h"

#include <sys/socket.h>

#include <fstream>
#include <sstream>
#include <string>

namespace varnok::watchdog {
namespace {

// Field 22 of /proc/PID/stat, counted after the command's closing parenthesis (the command
// may hold spaces and parentheses of its own); none for a process that has ended (a zombie).
std::optional<unsigned long long> StartTime(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(file, stat)) return std::nullopt;
  const auto end = stat.rfind(')');
  if (end == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(end + 1));
  std::string field;
  // State is field 3; start time is field 22.
  if (!(fields >> field) || field == "Z" || field == "X") return std::nullopt;
  for (int i = 4; i < 22; ++i)
    if (!(fields >> field)) return std::nullopt;
  unsigned long long started = 0;
  if (!(fields >> started)) return std::nullopt;
  return started;
}

}  // namespace

std::optional<ServerIdentity> ServerBehind(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid <= 0)
    return std::nullopt;
  const auto started = StartTime(peer.pid);
  if (!started) return std::nullopt;
  return ServerIdentity{peer.pid, *started};
}

bool StillRunning(const ServerIdentity& server) {
  return StartTime(server.pid) == server.started;
}

}  // namespace varnok::watchdog
