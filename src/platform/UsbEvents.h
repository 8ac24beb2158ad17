// Notifications of USB devices appearing, disappearing and changing, each carrying the
// device's instance ID ("USB\VID_0781&PID_5567\4C530001"), delivered on the
// user-interface thread.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace varnok::platform {

enum class UsbEventKind { Creation, Deletion, Modification };

// One running subscription. Cancel (or destruction) ends its deliveries.
class UsbSubscription {
 public:
  virtual ~UsbSubscription() = default;
  virtual void Cancel() = 0;
};

class UsbEventsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class UsbEvents {
 public:
  virtual ~UsbEvents() = default;
  using Sink = std::function<void(const std::string& deviceId)>;
  // Starts delivering events of one kind to `onObjectReady`; returns at once.
  // Throws UsbEventsError when the source of device events cannot be reached.
  virtual std::unique_ptr<UsbSubscription> ExecNotificationQueryAsync(UsbEventKind kind,
                                                                      Sink onObjectReady) = 0;
};

}  // namespace varnok::platform
