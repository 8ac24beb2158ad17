// Device IDs from what sysfs and udev say about a device: the vendor, product and serial
// attributes, the kernel's PRODUCT property, and the device's name.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/linux/usb/UsbDeviceId.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace varnok::platform;
using varnok::fuzz::Require;

namespace {

bool IsUpperHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

void CheckId(const UsbIdSource& source) {
  const auto id = MakeUsbDeviceId(source);
  if (!id) return;
  const std::string_view prefix = "USB\\VID_0000&PID_0000\\";
  Require(id->size() > prefix.size(), "an ID has an instance part");
  for (size_t i = 0; i < prefix.size(); ++i) {
    // Only the separators and letters must match the prefix byte for byte; positions 8 to 11 and
    // 17 to 20, where its zeros stand, must each hold an uppercase hex digit.
    const bool digit = (i >= 8 && i < 12) || (i >= 17 && i < 21);
    Require(digit ? IsUpperHex((*id)[i]) : (*id)[i] == prefix[i], "ID prefix");
  }
  const std::string instance = id->substr(prefix.size());
  Require(instance.find_first_of("\\,") == std::string::npos, "no separator in the instance");
  // IsUsableSerial alone picks the instance, and the pick must match exactly.
  if (IsUsableSerial(source.serial))
    Require(instance == source.serial, "a usable serial is the instance");
  else
    Require(instance == LocationInstance(source.sysName), "else the port chain is");
  // A second call on the same source must agree, so the ID depends on the source alone.
  Require(MakeUsbDeviceId(source) == id, "the same device gives the same ID");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  UsbIdSource source;
  source.vendor = input.ConsumeRandomLengthString(8);
  source.product = input.ConsumeRandomLengthString(8);
  source.sysName = input.ConsumeRandomLengthString(32);
  // PRODUCT is drawn before the serial, which takes every byte left, so the serial may be long and
  // hold any byte.
  const std::string productProperty = input.ConsumeRandomLengthString(32);
  source.serial = input.ConsumeRemainingBytesAsString();
  CheckId(source);

  // As from a uevent: vendor and product out of PRODUCT.
  if (const auto ids = SplitProduct(productProperty)) {
    Require(productProperty.starts_with(ids->first + "/" + ids->second),
            "PRODUCT starts with its vendor and product");
    // Only vendor and product change while sysName and serial stay, so the second CheckId sees the
    // same device with its IDs taken from the uevent.
    source.vendor = ids->first;
    source.product = ids->second;
    CheckId(source);
  }
  // Checked apart from CheckId, which compares the location only when the serial is not usable.
  if (const auto location = LocationInstance(source.sysName))
    Require(location->find_first_not_of("0123456789&") == std::string::npos,
            "a location is numbers joined by &");
  return 0;
}
