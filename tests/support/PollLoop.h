// The event loop of the tests of backends without a display: poll() on the descriptors
// they watch, up to a time limit.
#pragma once

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/linux/usb/FdWatcher.h"

namespace varnok::test {

using namespace std::chrono_literals;

class PollLoop final : public platform::FdWatcher {
 public:
  std::unique_ptr<Watch> WatchReadable(int fd, std::function<void()> onReadable) override {
    auto watch = std::make_unique<Registration>(*this);
    watched_[watch.get()] = {fd, std::move(onReadable)};
    return watch;
  }

  // Runs the callbacks of readable descriptors until `done` holds; false after the limit, a
  // ceiling for a loaded machine (the emulated uevents come from another process).
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left <= 0ms) return false;
      std::vector<pollfd> fds;
      std::vector<Watch*> owners;
      for (const auto& [owner, entry] : watched_) {
        fds.push_back({entry.fd, POLLIN, 0});
        owners.push_back(owner);
      }
      if (::poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0 && errno != EINTR)
        return false;
      for (std::size_t i = 0; i < fds.size(); ++i) {
        const auto entry = watched_.find(owners[i]);
        if (!(fds[i].revents & POLLIN) || entry == watched_.end()) continue;
        const auto onReadable = entry->second.onReadable;  // may end its own watch
        onReadable();
      }
    }
    return true;
  }

 private:
  struct Entry {
    int fd;
    std::function<void()> onReadable;
  };
  class Registration final : public Watch {
   public:
    explicit Registration(PollLoop& loop) : loop_(loop) {}
    ~Registration() override { loop_.watched_.erase(this); }

   private:
    PollLoop& loop_;
  };
  std::map<Watch*, Entry> watched_;
};

}  // namespace varnok::test
