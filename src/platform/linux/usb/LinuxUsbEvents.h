// USB device events: a monitor on the "usb_device" uevents, udevd's or, while udevd is not
// running, the kernel's own, whose descriptor lives in the program's event loop. Devices are named
// by Windows device instance IDs (UsbDeviceId.h), so the IDs stored with registered devices keep
// matching.
#pragma once

#include <memory>

#include "platform/UsbEvents.h"
#include "platform/linux/usb/FdWatcher.h"

namespace varnok::platform {

class LinuxUsbEvents final : public UsbEvents {
 public:
  // With a watcher, pending events are dispatched from the event loop; without one, the
  // owner waits for input on Fd() and calls Dispatch(). The watcher must outlive this object.
  explicit LinuxUsbEvents(FdWatcher* watcher = nullptr);
  ~LinuxUsbEvents() override;
  LinuxUsbEvents(const LinuxUsbEvents&) = delete;
  LinuxUsbEvents& operator=(const LinuxUsbEvents&) = delete;

  // The first subscription opens the monitor and reads which devices are present; it throws
  // UsbEventsError when the monitor cannot be opened, and a later call tries again.
  std::unique_ptr<UsbSubscription> ExecNotificationQueryAsync(UsbEventKind kind,
                                                              Sink onObjectReady) override;

  // The monitor's descriptor; -1 before the first subscription.
  int Fd() const;
  // Reads every pending uevent without blocking and delivers each to the subscribers of its
  // kind, in the order they subscribed.
  void Dispatch();

 private:
  struct Impl;
  class Subscription;
  std::shared_ptr<Impl> impl_;
};

}  // namespace varnok::platform
