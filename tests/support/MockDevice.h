// Devices in umockdev's testbed: added with their sysfs attributes and udev properties
// (name, value, name, value, ...), announced with an "add" uevent.
#pragma once

#include <umockdev.h>

#include <string>
#include <vector>

namespace varnok::test {

// The device's sysfs path, or "" when the testbed refused it.
inline std::string AddMockDevice(UMockdevTestbed* testbed, const char* subsystem, const char* name,
                                 const std::string& parent, std::vector<const char*> attributes,
                                 std::vector<const char*> properties) {
  attributes.push_back(nullptr);
  properties.push_back(nullptr);
  gchar* path = umockdev_testbed_add_devicev(
      testbed, subsystem, name, parent.empty() ? nullptr : parent.c_str(),
      const_cast<gchar**>(attributes.data()), const_cast<gchar**>(properties.data()));
  std::string result = path ? path : "";
  g_free(path);
  return result;
}

}  // namespace varnok::test
