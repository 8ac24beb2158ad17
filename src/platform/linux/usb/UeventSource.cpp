/*
 * Chooses the USB monitor's uevent source: whether udevd's control file exists decides which
 * source `open` is tried on first, and the other source is tried only when that fails.
 */
#include "platform/linux/usb/UeventSource.h"

#include <unistd.h>

namespace varnok::platform {

const char* MonitorName(UeventSource source) {
  return source == UeventSource::Udev ? "udev" : "kernel";
}

std::optional<UeventSource> OpenUeventSource(const char* controlFile,
                                             const std::function<bool(UeventSource)>& open) {
  // A null or empty name falls back to the path of udevd's own control socket.
  const char* control = controlFile && *controlFile ? controlFile : "/run/udev/control";
  const bool udevdRunning = ::access(control, F_OK) == 0;
  const UeventSource first = udevdRunning ? UeventSource::Udev : UeventSource::Kernel;
  const UeventSource second =
      first == UeventSource::Udev ? UeventSource::Kernel : UeventSource::Udev;
  if (open(first)) return first;
  if (open(second)) return second;
  return std::nullopt;
}

}  // namespace varnok::platform
