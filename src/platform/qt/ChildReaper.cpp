#include "platform/qt/ChildReaper.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

namespace varnok::platform {
namespace {

using namespace std::chrono_literals;
// How long a child left at the end is given to end by itself before it is killed.
constexpr auto kLastWait = 1s;
constexpr auto kPollPeriod = 100ms;

bool Ended(pid_t pid) {
  return waitpid(pid, nullptr, WNOHANG) != 0;
}

}  // namespace

ChildReaper::ChildReaper() {
  QObject::connect(&poll_, &QTimer::timeout, [this] { Collect(); });
}

ChildReaper::~ChildReaper() {
  for (Child& child : children_) {
    if (child.pidfd >= 0) {
      pollfd fd{child.pidfd, POLLIN, 0};
      poll(&fd, 1, static_cast<int>(kLastWait.count() * 1000));
      close(child.pidfd);
    }
    if (Ended(child.pid)) continue;
    kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
  }
}

void ChildReaper::Add(pid_t pid) {
  if (pid <= 0 || Ended(pid)) return;
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  Child child{pid, pidfd, nullptr};
  if (pidfd >= 0) {
    // A process file descriptor is readable once its process has ended.
    child.ended = std::make_unique<QSocketNotifier>(pidfd, QSocketNotifier::Read);
    QObject::connect(child.ended.get(), &QSocketNotifier::activated, child.ended.get(),
                     [this] { Collect(); });
  } else if (!poll_.isActive()) {
    poll_.start(kPollPeriod);
  }
  children_.push_back(std::move(child));
}

void ChildReaper::Collect() {
  auto ended = std::stable_partition(children_.begin(), children_.end(),
                                     [](const Child& child) { return !Ended(child.pid); });
  for (auto it = ended; it != children_.end(); ++it) {
    if (it->ended) {
      // Let go of later: this may run in the notifier's own signal.
      it->ended->setEnabled(false);
      it->ended.release()->deleteLater();
    }
    if (it->pidfd >= 0) close(it->pidfd);
  }
  children_.erase(ended, children_.end());
  const bool polled = std::any_of(children_.begin(), children_.end(),
                                  [](const Child& child) { return child.pidfd < 0; });
  if (!polled) poll_.stop();
}

}  // namespace varnok::platform
