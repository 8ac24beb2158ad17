// The instance ID of a USB device udev holds, built from its sysfs attributes.
#pragma once

#include <optional>
#include <string>

struct udev_device;

namespace varnok::platform {

// The ID of a `usb_device` present now; nullopt when sysfs does not say enough.
std::optional<std::string> UsbDeviceIdFromSysfs(udev_device* device);

}  // namespace varnok::platform
