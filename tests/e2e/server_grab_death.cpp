// Preloaded into the program for the crash tests: the program is killed (SIGKILL) or stopped
// (SIGSTOP) right after a server grab request has gone to the X server while its own crash
// watchdog runs (as it takes the grabs from the watchdog that started it), as a crash or a stop
// could take it at that point, and no real desktop can be made to. Armed by the file that
// E2E_SERVER_GRAB_SIGNAL names, holding KILL or STOP: the first such grab after it appears
// takes it (once). Other grabs (the toolkit's, while docking its tray icon) and other
// processes (the watchdog, tools that inherit the variable) are left alone.
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A child of this process runs the crash watchdog.
bool WatchdogRuns() {
  DIR* proc = opendir("/proc");
  if (!proc) return false;
  bool found = false;
  while (dirent* entry = readdir(proc)) {
    std::ifstream file(std::string("/proc/") + entry->d_name + "/stat");
    std::string stat;
    if (!std::getline(file, stat)) continue;
    // "PID (COMM) STATE PPID ...": the command may hold spaces.
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == getpid() && stat.substr(open + 1, close - open - 1).starts_with("varnok-watch")) {
      found = true;
      break;
    }
  }
  closedir(proc);
  return found;
}

}  // namespace

extern "C" xcb_void_cookie_t xcb_grab_server(xcb_connection_t* c) {
  using Grab = xcb_void_cookie_t (*)(xcb_connection_t*);
  static const auto next = reinterpret_cast<Grab>(dlsym(RTLD_NEXT, "xcb_grab_server"));
  const xcb_void_cookie_t cookie = next(c);
  const char* armed = std::getenv("E2E_SERVER_GRAB_SIGNAL");
  if (!armed || std::strcmp(program_invocation_short_name, "varnok") != 0 ||
      access(armed, F_OK) != 0 || !WatchdogRuns())
    return cookie;
  // Taken by one grab only: the rename succeeds once.
  const std::string taken = std::string(armed) + ".taken";
  if (std::rename(armed, taken.c_str()) != 0) return cookie;
  std::string signal;
  std::ifstream(taken) >> signal;
  xcb_flush(c);
  std::raise(signal == "STOP" ? SIGSTOP : SIGKILL);
  return cookie;
}
