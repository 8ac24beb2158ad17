// Which uevents the USB watcher reads: udevd's while udevd runs, else the kernel's own.
#pragma once

#include <functional>
#include <optional>

namespace varnok::platform {

// "udev": events that come after udevd has recorded the device, whose removal events still
// carry the device's properties. Nobody sends them while udevd is not running (containers,
// minimal systems): then "kernel", the kernel's own uevents, which name the same devices.
enum class UeventSource { Udev, Kernel };

// The name libudev gives the source's monitor.
const char* MonitorName(UeventSource source);

// Opens udevd's source when it runs, else the kernel's; the other one only when `open` fails
// on the first. udevd runs while its control socket is there; `controlFile`, when given and
// not empty, names another file to look for, so the tests of the choice choose either source
// on any machine. The source opened, or nullopt when neither could be.
std::optional<UeventSource> OpenUeventSource(const char* controlFile,
                                             const std::function<bool(UeventSource)>& open);

}  // namespace varnok::platform
