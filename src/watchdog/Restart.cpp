#include "watchdog/Restart.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "watchdog/Protocol.h"

namespace varnok::watchdog {

void Restart::Tick(bool grabHeld) {
  if (child_ != 0) {
    int status = 0;
    if (waitpid(child_, &status, WNOHANG) != child_) return;
    syslog(LOG_WARNING, "the program started again ended (status %d); starting it once more",
           status);
    child_ = 0;
    backoff_ = std::min(std::max(backoff_ * 2, std::chrono::seconds(1)), std::chrono::seconds(30));
    next_ = std::chrono::steady_clock::now() + backoff_;
  }
  if (std::chrono::steady_clock::now() >= next_) Start(grabHeld);
}

Restart::Restart(std::string program, char* const* environment) : program_(std::move(program)) {
  const std::string prefix = std::string(kStartLockedVariable) + "=";
  const std::string held = std::string(kKeyboardHeldVariable) + "=";
  for (char* const* e = environment; e && *e; ++e) {
    const std::string_view entry(*e);
    if (!entry.starts_with(prefix) && !entry.starts_with(held)) environment_.emplace_back(*e);
  }
  environment_.push_back(prefix + "1");
}

void Restart::Start(bool grab) {
  // Everything exec needs is ready before the fork. The grab connection goes along only while
  // the watchdog holds one that lives, and the variable says so: an open descriptor alone says
  // nothing (without one, another of the watchdog's own could sit there).
  char* const argv[] = {program_.data(), nullptr};
  std::string held = std::string(kKeyboardHeldVariable) + "=1";
  std::vector<char*> envp;
  for (std::string& e : environment_) envp.push_back(e.data());
  if (grab) envp.push_back(held.data());
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // Its own session: a terminal that closes takes neither of us along.
    setsid();
    if (grab) fcntl(kGrabFd, F_SETFD, 0);
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  if (pid < 0) {
    syslog(LOG_ERR, "cannot start %s again: %m", program_.c_str());
    next_ = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    return;
  }
  syslog(LOG_NOTICE, "the program died while the screen was locked; started it again (pid %d)",
         static_cast<int>(pid));
  child_ = pid;
}

}  // namespace varnok::watchdog
