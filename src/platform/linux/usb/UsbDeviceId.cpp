/*
 * Builds Windows-style USB instance IDs from sysfs or uevent fields. Vendor and product are parsed
 * as hex and printed again as four upper-case digits. The instance part is the serial when it
 * passes IsUsableSerial, else a location string built from the bus and port chain in the device
 * name. Any malformed field yields nullopt rather than a partial ID.
 */
#include "platform/linux/usb/UsbDeviceId.h"

#include <cstdint>
#include <cstdio>

namespace varnok::platform {

namespace {

// A USB vendor or product number: 1 to 4 hex digits.
std::optional<std::uint16_t> ParseHex16(std::string_view text) {
  // With at most four digits, value*16+digit never exceeds 0xFFFF; "781" parses to 0x0781.
  if (text.empty() || text.size() > 4) return std::nullopt;
  std::uint16_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = static_cast<std::uint16_t>(value * 16 + digit);
  }
  return value;
}

bool IsNumber(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool IsUsableSerial(std::string_view serial) {
  if (serial.empty() || serial.size() > 126) return false;
  for (char c : serial)
    if (c < '!' || c > '~' || c == '\\' || c == ',') return false;
  return true;
}

std::optional<std::string> LocationInstance(std::string_view sysName) {
  // Root hubs are "usb<bus>"; the root itself counts as port 0.
  if (sysName.starts_with("usb")) {
    const std::string_view bus = sysName.substr(3);
    if (!IsNumber(bus)) return std::nullopt;
    return std::string(bus) + "&0";
  }
  // Other devices are "<bus>-<port>[.<port>...]", one port per hub on the way.
  const std::size_t dash = sysName.find('-');
  if (dash == std::string_view::npos || !IsNumber(sysName.substr(0, dash))) return std::nullopt;
  std::string instance(sysName.substr(0, dash));
  std::string_view ports = sysName.substr(dash + 1);
  // Each dot-separated port is appended after '&': "1-2.3" gives "1", then "1&2", then "1&2&3". An
  // empty port, as in "1-" or "1-2.", fails IsNumber.
  for (;;) {
    const std::size_t dot = ports.find('.');
    const std::string_view port = ports.substr(0, dot);
    if (!IsNumber(port)) return std::nullopt;
    instance += '&';
    instance += port;
    if (dot == std::string_view::npos) return instance;
    ports.remove_prefix(dot + 1);
  }
}

std::optional<std::pair<std::string, std::string>> SplitProduct(std::string_view product) {
  const std::size_t first = product.find('/');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = product.find('/', first + 1);
  // Without a second '/', substr clamps the length and the product field runs to the end:
  // "781/5567" gives {"781", "5567"}.
  return std::pair{std::string(product.substr(0, first)),
                   std::string(product.substr(first + 1, second - first - 1))};
}

std::optional<std::string> MakeUsbDeviceId(const UsbIdSource& device) {
  const auto vendor = ParseHex16(device.vendor);
  const auto product = ParseHex16(device.product);
  if (!vendor || !product) return std::nullopt;

  std::optional<std::string> instance;
  // A usable serial wins over the port location, so such a device keeps the same ID in any port.
  if (IsUsableSerial(device.serial)) {
    instance = device.serial;
  } else {
    instance = LocationInstance(device.sysName);
  }
  if (!instance) return std::nullopt;

  // Sized for the longest prefix: %04X of a 16-bit value always prints exactly four digits, so the
  // output fills the buffer exactly, terminator included.
  char prefix[sizeof "USB\\VID_FFFF&PID_FFFF\\"];
  std::snprintf(prefix, sizeof prefix, "USB\\VID_%04X&PID_%04X\\", unsigned{*vendor},
                unsigned{*product});
  return prefix + *instance;
}

}  // namespace varnok::platform
