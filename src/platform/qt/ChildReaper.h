// Children of the program reaped as they end, from the event loop, each by a process file
// descriptor of its own: only the children it is given are waited for, never any other (Qt's
// QProcess reaps its own). Whatever is left when it goes is waited for briefly, then killed:
// no zombie stays behind, however many children come and go.
#pragma once

#include <QSocketNotifier>
#include <QTimer>

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <vector>

namespace varnok::platform {

class ChildReaper {
 public:
  ChildReaper();
  ~ChildReaper();
  ChildReaper(const ChildReaper&) = delete;
  ChildReaper& operator=(const ChildReaper&) = delete;

  // Reaps `pid` once it has ended (at once when it has).
  void Add(pid_t pid);
  // The children given that have not been reaped yet.
  size_t Waiting() const { return children_.size(); }

 private:
  struct Child {
    pid_t pid;
    int pidfd;  // -1 where the kernel has none: looked at on the timer
    std::unique_ptr<QSocketNotifier> ended;
  };
  // Reaps every child that has ended.
  void Collect();

  std::vector<Child> children_;
  QTimer poll_;  // for children without a pidfd
};

}  // namespace varnok::platform
