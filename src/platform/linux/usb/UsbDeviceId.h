// Windows device instance IDs, "USB\VID_0781&PID_5567\4C530001",
// built from what sysfs or a uevent says about a USB device. Registered devices are stored
// by these IDs, so they must come out the same for the same device every time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace varnok::platform {

struct UsbIdSource {
  std::string vendor;   // hex, "0781" as sysfs writes it or "781" as the kernel's PRODUCT
  std::string product;  // hex, likewise
  std::string serial;   // as the device reports it; empty when it has none
  std::string sysName;  // last component of the device path: "1-2.3", "usb1" for a root hub
};

// "USB\VID_xxxx&PID_xxxx\<instance>" with upper-case hex; the instance is the serial when
// usable, else LocationInstance. nullopt when the vendor or product is missing or malformed,
// or when there is neither a usable serial nor a USB device name to place it by.
std::optional<std::string> MakeUsbDeviceId(const UsbIdSource& device);

// A serial stands as the instance part when Windows would have kept it: 1 to
// 126 characters (the most a string descriptor holds), each from '!' to '~', without the
// ID separator '\' or ','. Anything else there gets a generated instance part instead.
bool IsUsableSerial(std::string_view serial);

// The generated instance part: bus and port chain joined by '&' ("1-2.3" -> "1&2&3", root
// hub "usb1" -> "1&0"), so a device without a serial keeps its ID as long as it goes into
// the same port, as on Windows. nullopt for a name that is not a USB device's.
std::optional<std::string> LocationInstance(std::string_view sysName);

// The vendor and product fields of the kernel's PRODUCT property ("781/5567/100").
std::optional<std::pair<std::string, std::string>> SplitProduct(std::string_view product);

}  // namespace varnok::platform
