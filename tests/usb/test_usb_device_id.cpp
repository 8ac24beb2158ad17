#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/linux/usb/UsbDeviceId.h"

using varnok::platform::MakeUsbDeviceId;
using varnok::platform::SplitProduct;
using varnok::platform::UsbIdSource;

TEST(MakeUsbDeviceId, SerialOrLocation) {
  // 126 characters is the longest serial kept; the case with one more character falls back to the
  // port chain.
  const std::string longest(126, 'A');
  // A serial holding a comma, a backslash, a space, a control byte or a non-ASCII byte is
  // unusable. The sysName then gives the ID: "3-1.4.2" becomes 3&1&4&2, and a root hub's "usb12"
  // becomes 12&0. Vendor and product must be one to four hex digits, so "07g1" and "10781" fail.
  // An interface name such as "1-2:1.0", a trailing '-', a bare "usb" or an empty name leaves no
  // chain.
  struct Case {
    UsbIdSource device;
    // nullopt means no ID can be built from the fields.
    std::optional<std::string> id;
  } cases[] = {
      {{"0781", "5567", "4C530001", "1-2"}, "USB\\VID_0781&PID_5567\\4C530001"},
      // hex raised to upper case and padded; the serial kept as reported
      {{"46d", "c52b", "abc-1.2_X:#", "1-2"}, "USB\\VID_046D&PID_C52B\\abc-1.2_X:#"},
      {{"0781", "5567", longest, "1-2"}, "USB\\VID_0781&PID_5567\\" + longest},
      // no usable serial: bus and port chain
      {{"0781", "5567", "", "1-2"}, "USB\\VID_0781&PID_5567\\1&2"},
      {{"0781", "5567", "12,34", "3-1.4.2"}, "USB\\VID_0781&PID_5567\\3&1&4&2"},
      {{"0781", "5567", "12\\34", "1-2"}, "USB\\VID_0781&PID_5567\\1&2"},
      {{"0781", "5567", "12 34", "1-2"}, "USB\\VID_0781&PID_5567\\1&2"},
      {{"0781", "5567", "12\x01", "1-2"}, "USB\\VID_0781&PID_5567\\1&2"},
      {{"0781", "5567", "caf\xc3\xa9", "1-2"}, "USB\\VID_0781&PID_5567\\1&2"},
      {{"0781", "5567", longest + "A", "1-2"}, "USB\\VID_0781&PID_5567\\1&2"},
      // root hubs follow the same rule; their serial is the controller's address
      {{"1d6b", "0002", "0000:00:14.0", "usb1"}, "USB\\VID_1D6B&PID_0002\\0000:00:14.0"},
      {{"1d6b", "0003", "", "usb12"}, "USB\\VID_1D6B&PID_0003\\12&0"},
      // nothing to build an ID from
      {{"", "5567", "4C530001", "1-2"}, std::nullopt},
      {{"0781", "", "4C530001", "1-2"}, std::nullopt},
      {{"07g1", "5567", "4C530001", "1-2"}, std::nullopt},
      {{"10781", "5567", "4C530001", "1-2"}, std::nullopt},
      {{"0781", "5567", "", "1-2:1.0"}, std::nullopt},
      {{"0781", "5567", "", "1-"}, std::nullopt},
      {{"0781", "5567", "", "usb"}, std::nullopt},
      {{"0781", "5567", "", ""}, std::nullopt},
  };
  for (const auto& c : cases) {
    // The serial is printed in quotes, so an empty one shows in the failure message.
    EXPECT_EQ(MakeUsbDeviceId(c.device), c.id) << c.device.vendor << " " << c.device.product << " '"
                                               << c.device.serial << "' " << c.device.sysName;
  }
}

TEST(SplitProduct, VendorAndProductFields) {
  using Ids = std::pair<std::string, std::string>;
  // Only the first two fields are returned, unpadded and unchanged in case: "1d6b/2/606" gives
  // "2", not "0002".
  EXPECT_EQ(SplitProduct("781/5567/100"), Ids("781", "5567"));
  EXPECT_EQ(SplitProduct("1d6b/2/606"), Ids("1d6b", "2"));
  // Fewer than two fields, including an empty value, give nullopt.
  EXPECT_EQ(SplitProduct("781"), std::nullopt);
  EXPECT_EQ(SplitProduct(""), std::nullopt);
}
