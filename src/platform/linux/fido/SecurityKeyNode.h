// The FIDO node of a security key: the hidraw device that udev marks ID_SECURITY_TOKEN=1
// and that hangs under the USB device with the given instance ID.
#pragma once

#include <optional>
#include <string>

namespace varnok::platform {

// "/dev/hidrawN", or nullopt when no such node is there now.
std::optional<std::string> FindSecurityKeyNode(const std::string& deviceId);

}  // namespace varnok::platform
