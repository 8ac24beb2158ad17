// The FIDO nodes of security keys: the hidraw devices that udev marks ID_SECURITY_TOKEN=1
// and that hang under a USB device with the given instance ID. Another device may announce
// the same IDs, so there can be more than one, each under its own device.
#pragma once

#include <string>
#include <vector>

namespace varnok::platform {

// "/dev/hidrawN" for each such node there now, in udev's order; none when there is none.
std::vector<std::string> FindSecurityKeyNodes(const std::string& deviceId);

}  // namespace varnok::platform
