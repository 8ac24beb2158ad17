// The event loop's side of a file descriptor: lets a backend without a display (udev) be
// woken on the user-interface thread when its descriptor has input.
#pragma once

#include <functional>
#include <memory>

namespace varnok::platform {

class FdWatcher {
 public:
  // Held while the watch runs; destroying it ends the calls.
  class Watch {
   public:
    virtual ~Watch() = default;
  };

  virtual ~FdWatcher() = default;
  // Calls `onReadable` on the user-interface thread whenever `fd` has input to read, for as
  // long as the returned watch lives. The callback reads the input itself.
  virtual std::unique_ptr<Watch> WatchReadable(int fd, std::function<void()> onReadable) = 0;
};

}  // namespace varnok::platform
