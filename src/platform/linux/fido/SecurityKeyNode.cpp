/*
 * Enumerates the hidraw devices that udev tags as security tokens and climbs from each one to its
 * USB device. A node is kept when that device's ID, read from sysfs, equals deviceId. Every udev
 * handle taken here is released through the unique_ptr deleters.
 */
#include "platform/linux/fido/SecurityKeyNode.h"

#include <libudev.h>

#include <memory>

#include "platform/linux/usb/UdevDeviceId.h"

namespace varnok::platform {

namespace {

// A deleter that calls the given udev unref function, so each handle type releases its reference
// automatically.
template <class T, T* (*Unref)(T*)>
struct Unreffer {
  void operator()(T* handle) const { Unref(handle); }
};
using UdevPtr = std::unique_ptr<udev, Unreffer<udev, udev_unref>>;
using EnumeratePtr =
    std::unique_ptr<udev_enumerate, Unreffer<udev_enumerate, udev_enumerate_unref>>;
using DevicePtr = std::unique_ptr<udev_device, Unreffer<udev_device, udev_device_unref>>;

}  // namespace

std::vector<std::string> FindSecurityKeyNodes(const std::string& deviceId) {
  std::vector<std::string> found;
  const UdevPtr context(udev_new());
  // A failure at any udev step returns the empty list, the same answer as when no key is plugged
  // in.
  if (!context) return found;
  const EnumeratePtr nodes(udev_enumerate_new(context.get()));
  if (!nodes || udev_enumerate_add_match_subsystem(nodes.get(), "hidraw") < 0 ||
      udev_enumerate_add_match_property(nodes.get(), "ID_SECURITY_TOKEN", "1") < 0 ||
      udev_enumerate_scan_devices(nodes.get()) < 0)
    return found;
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(nodes.get())) {
    const DevicePtr node(
        udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
    if (!node) continue;
    // Owned by the node: not unreferenced here.
    udev_device* usb =
        udev_device_get_parent_with_subsystem_devtype(node.get(), "usb", "usb_device");
    const char* devnode = udev_device_get_devnode(node.get());
    if (!usb || !devnode) continue;
    // An optional with no ID never equals a string, so a USB device whose ID cannot be made is
    // skipped.
    if (UsbDeviceIdFromSysfs(usb) == deviceId) found.emplace_back(devnode);
  }
  return found;
}

}  // namespace varnok::platform
