// A key's FIDO node is the hidraw device udev marks a security token under the USB device
// of the registered ID; a device without one, or with an unmarked hidraw node, has none; two
// devices announcing the same IDs have a node each.
#include <gtest/gtest.h>
#include <umockdev.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/linux/fido/SecurityKeyNode.h"
#include "support/MockDevice.h"

namespace {

using varnok::platform::FindSecurityKeyNodes;
using Nodes = std::vector<std::string>;

class SecurityKeyNode : public ::testing::Test {
 protected:
  void SetUp() override {
    testbed_ = umockdev_testbed_new();
    ASSERT_TRUE(umockdev_in_mock_environment()) << "run the tests under umockdev-wrapper";
  }
  void TearDown() override { g_object_unref(testbed_); }

  std::string Add(const char* subsystem, const char* name, const std::string& parent,
                  std::vector<const char*> attributes, std::vector<const char*> properties) {
    return varnok::test::AddMockDevice(testbed_, subsystem, name, parent, std::move(attributes),
                                       std::move(properties));
  }

  std::string Usb(const char* port, const char* product, const char* serial) {
    return Add("usb", port, "", {"idVendor", "1050", "idProduct", product, "serial", serial},
               {"DEVTYPE", "usb_device"});
  }

  UMockdevTestbed* testbed_ = nullptr;
};

TEST_F(SecurityKeyNode, FoundUnderTheDeviceWithTheId) {
  const std::string key = Usb("1-2", "0407", "KEY1");
  const std::string plain = Usb("1-3", "0408", "KEY2");
  Add("hidraw", "hidraw3", key, {}, {"DEVNAME", "/dev/hidraw3", "ID_SECURITY_TOKEN", "1"});
  // A hidraw node udev does not mark as a security token (a keyboard's, a mouse's).
  Add("hidraw", "hidraw4", plain, {}, {"DEVNAME", "/dev/hidraw4"});

  EXPECT_EQ(FindSecurityKeyNodes("USB\\VID_1050&PID_0407\\KEY1"), Nodes{"/dev/hidraw3"});
  EXPECT_EQ(FindSecurityKeyNodes("USB\\VID_1050&PID_0408\\KEY2"), Nodes{});
  EXPECT_EQ(FindSecurityKeyNodes("USB\\VID_1050&PID_0407\\OTHER"), Nodes{});

  // A board announcing the key's IDs, with a node of its own.
  const std::string board = Usb("1-4", "0407", "KEY1");
  Add("hidraw", "hidraw5", board, {}, {"DEVNAME", "/dev/hidraw5", "ID_SECURITY_TOKEN", "1"});
  Nodes both = FindSecurityKeyNodes("USB\\VID_1050&PID_0407\\KEY1");
  std::ranges::sort(both);
  EXPECT_EQ(both, (Nodes{"/dev/hidraw3", "/dev/hidraw5"}));
}

}  // namespace
