// File descriptors in Qt's event loop: a service without a display (udev) is woken on the
// user-interface thread when its descriptor has input.
#pragma once

#include "platform/linux/usb/FdWatcher.h"

namespace varnok::platform {

class QtFdWatcher : public FdWatcher {
 public:
  std::unique_ptr<Watch> WatchReadable(int fd, std::function<void()> onReadable) override;
};

}  // namespace varnok::platform
