#include "platform/linux/usb/LinuxUsbEvents.h"

#include <libudev.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/linux/usb/UdevDeviceId.h"
#include "platform/linux/usb/UeventSource.h"
#include "platform/linux/usb/UsbDeviceId.h"

namespace varnok::platform {

std::optional<std::string> UsbDeviceIdFromSysfs(udev_device* device) {
  const auto attribute = [device](const char* name) {
    const char* value = udev_device_get_sysattr_value(device, name);
    return std::string(value ? value : "");
  };
  const char* sysName = udev_device_get_sysname(device);
  return MakeUsbDeviceId(
      {attribute("idVendor"), attribute("idProduct"), attribute("serial"), sysName ? sysName : ""});
}

namespace {

template <class T, T* (*Unref)(T*)>
struct Unreffer {
  void operator()(T* handle) const { Unref(handle); }
};
using UdevPtr = std::unique_ptr<udev, Unreffer<udev, udev_unref>>;
using MonitorPtr = std::unique_ptr<udev_monitor, Unreffer<udev_monitor, udev_monitor_unref>>;
using EnumeratePtr =
    std::unique_ptr<udev_enumerate, Unreffer<udev_enumerate, udev_enumerate_unref>>;
using DevicePtr = std::unique_ptr<udev_device, Unreffer<udev_device, udev_device_unref>>;

std::string Text(const char* value) {
  return value ? value : "";
}

std::string Property(udev_device* device, const char* name) {
  return Text(udev_device_get_property_value(device, name));
}

std::string Attribute(udev_device* device, const char* name) {
  return Text(udev_device_get_sysattr_value(device, name));
}

std::optional<long> Number(const std::string& text) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool HasInput(int fd) {
  pollfd watched{fd, POLLIN, 0};
  return ::poll(&watched, 1, 0) > 0 && (watched.revents & POLLIN);
}

std::optional<std::string> IdFromSysfs(udev_device* device) {
  return UsbDeviceIdFromSysfs(device);
}

// What the uevent itself carries: the kernel's PRODUCT, and udev's ID_* from its database.
// ID_SERIAL_SHORT is the serial with characters udev dislikes replaced by '_'; for the
// serials that make IDs (UsbDeviceId.h) that changes only a few punctuation marks.
std::optional<std::string> IdFromProperties(udev_device* device) {
  UsbIdSource source;
  if (auto ids = SplitProduct(Property(device, "PRODUCT"))) {
    source.vendor = ids->first;
    source.product = ids->second;
  } else {
    source.vendor = Property(device, "ID_VENDOR_ID");
    source.product = Property(device, "ID_MODEL_ID");
  }
  source.serial = Property(device, "ID_SERIAL_SHORT");
  source.sysName = Text(udev_device_get_sysname(device));
  return MakeUsbDeviceId(source);
}

// sysfs answers for whichever device holds the path now. When the event's device is gone
// and another took its port, the kernel gave the newcomer another device number.
bool SysfsHoldsEventDevice(udev_device* device) {
  if (!udev_device_get_sysattr_value(device, "idVendor")) return false;
  const auto eventNumber = Number(Property(device, "DEVNUM"));
  const auto sysfsNumber = Number(Attribute(device, "devnum"));
  return !eventNumber || !sysfsNumber || *eventNumber == *sysfsNumber;
}

// umockdev turns the netlink socket of either source into a Unix socket and sends its
// made-up events, marked as udev's, to both, so tests need no other stand-in.
// Adds why it failed to `errors`.
MonitorPtr OpenMonitor(udev* context, UeventSource source, std::string& errors) {
  const char* name = MonitorName(source);
  const auto fail = [&](const char* what, int error) {
    if (!errors.empty()) errors += "; ";
    errors += std::string("cannot ") + what + " the " + name + " monitor: " + std::strerror(error);
    return nullptr;
  };
  MonitorPtr opened(udev_monitor_new_from_netlink(context, name));
  if (!opened) return fail("open", errno);
  int result = udev_monitor_filter_add_match_subsystem_devtype(opened.get(), "usb", "usb_device");
  if (result >= 0) result = udev_monitor_enable_receiving(opened.get());
  if (result < 0) return fail("start", -result);
  return opened;
}

struct Subscriber {
  UsbEventKind kind;
  UsbEvents::Sink sink;
  bool active = true;
};

}  // namespace

struct LinuxUsbEvents::Impl : std::enable_shared_from_this<Impl> {
  FdWatcher* watcher = nullptr;
  UdevPtr udev;
  MonitorPtr monitor;
  std::unique_ptr<FdWatcher::Watch> watch;
  // IDs of the devices seen, by device path: at removal sysfs is gone, so this is what
  // names a device whose removal event does not.
  std::unordered_map<std::string, std::string> idByDevpath;
  std::vector<std::shared_ptr<Subscriber>> subscribers;
  bool closed = false;

  void Open();
  void ReadPresentDevices();
  void Dispatch();
  void Handle(udev_device* device);
  void Deliver(UsbEventKind kind, const std::string& deviceId);
};

void LinuxUsbEvents::Impl::Open() {
  UdevPtr context(udev_new());
  if (!context) throw UsbEventsError("USB device events: cannot create a udev context");
  // The IDs come from sysfs whichever source is read, and removals from the IDs seen before.
  std::string errors;
  MonitorPtr opened;
  // Whether udevd runs is the system's to say, never the environment's.
  OpenUeventSource(nullptr, [&](UeventSource source) {
    opened = OpenMonitor(context.get(), source, errors);
    return opened != nullptr;
  });
  if (!opened) throw UsbEventsError("USB device events: " + errors);
  udev = std::move(context);
  monitor = std::move(opened);
  // The monitor is open first, so a device plugged in meanwhile is either read here or
  // arrives as an event, never missed.
  ReadPresentDevices();
  if (watcher) {
    std::weak_ptr<Impl> self = weak_from_this();
    watch = watcher->WatchReadable(udev_monitor_get_fd(monitor.get()), [self] {
      if (auto impl = self.lock()) impl->Dispatch();
    });
  }
}

void LinuxUsbEvents::Impl::ReadPresentDevices() {
  EnumeratePtr enumerate(udev_enumerate_new(udev.get()));
  if (!enumerate) return;
  udev_enumerate_add_match_subsystem(enumerate.get(), "usb");
  udev_enumerate_add_match_property(enumerate.get(), "DEVTYPE", "usb_device");
  udev_enumerate_scan_devices(enumerate.get());
  udev_list_entry* entry;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
    DevicePtr device(udev_device_new_from_syspath(udev.get(), udev_list_entry_get_name(entry)));
    if (!device) continue;
    if (auto id = IdFromSysfs(device.get()))
      idByDevpath[Text(udev_device_get_devpath(device.get()))] = *id;
  }
}

void LinuxUsbEvents::Impl::Dispatch() {
  if (!monitor) return;
  // A subscriber may destroy the source from its callback; finish on a live object.
  const auto keepAlive = shared_from_this();
  const int fd = udev_monitor_get_fd(monitor.get());
  while (!closed) {
    DevicePtr device(udev_monitor_receive_device(monitor.get()));
    if (device) {
      Handle(device.get());
      continue;
    }
    // The socket overflowed and events were lost: learn the present devices again.
    if (errno == ENOBUFS) ReadPresentDevices();
    // libudev also gives up on a message it rejects; go on while more are queued.
    if (!HasInput(fd)) break;
  }
}

void LinuxUsbEvents::Impl::Handle(udev_device* device) {
  const std::string action = Text(udev_device_get_action(device));
  const std::string devpath = Text(udev_device_get_devpath(device));
  UsbEventKind kind;
  std::optional<std::string> id;
  if (action == "remove") {
    kind = UsbEventKind::Deletion;
    // sysfs is gone by now, or already holds the next device in that port: never read it.
    if (auto seen = idByDevpath.extract(devpath)) {
      id = std::move(seen.mapped());
    } else {
      id = IdFromProperties(device);
    }
  } else if (action == "add" || action == "change") {
    kind = action == "add" ? UsbEventKind::Creation : UsbEventKind::Modification;
    // The serial exactly as the device reports it lives in sysfs; the event's properties
    // serve when the device left before its event was read.
    if (SysfsHoldsEventDevice(device)) id = IdFromSysfs(device);
    if (!id) id = IdFromProperties(device);
    if (id) idByDevpath[devpath] = *id;
  } else {
    // bind, unbind, move, online, offline: the device neither came nor went.
    return;
  }
  if (id) Deliver(kind, *id);
}

void LinuxUsbEvents::Impl::Deliver(UsbEventKind kind, const std::string& deviceId) {
  // A copy: callbacks may cancel or add subscriptions. One added now starts with the next
  // event; one cancelled now gets nothing more, this event included.
  const auto current = subscribers;
  for (const auto& subscriber : current) {
    if (closed) return;
    if (subscriber->active && subscriber->kind == kind) subscriber->sink(deviceId);
  }
}

class LinuxUsbEvents::Subscription final : public UsbSubscription {
 public:
  Subscription(std::weak_ptr<Impl> source, std::shared_ptr<Subscriber> subscriber)
      : source_(std::move(source)), subscriber_(std::move(subscriber)) {}
  ~Subscription() override { Cancel(); }

  void Cancel() override {
    // The sink may be running right now (a callback cancelling its own subscription): the
    // dispatch loop's copy keeps it alive until it returns.
    subscriber_->active = false;
    if (auto source = source_.lock()) std::erase(source->subscribers, subscriber_);
  }

 private:
  std::weak_ptr<Impl> source_;
  std::shared_ptr<Subscriber> subscriber_;
};

LinuxUsbEvents::LinuxUsbEvents(FdWatcher* watcher) : impl_(std::make_shared<Impl>()) {
  impl_->watcher = watcher;
}

LinuxUsbEvents::~LinuxUsbEvents() {
  impl_->closed = true;
  impl_->watch.reset();
}

std::unique_ptr<UsbSubscription> LinuxUsbEvents::ExecNotificationQueryAsync(UsbEventKind kind,
                                                                            Sink onObjectReady) {
  if (!impl_->monitor) impl_->Open();
  auto subscriber = std::make_shared<Subscriber>(Subscriber{kind, std::move(onObjectReady)});
  impl_->subscribers.push_back(subscriber);
  return std::make_unique<Subscription>(impl_, std::move(subscriber));
}

int LinuxUsbEvents::Fd() const {
  return impl_->monitor ? udev_monitor_get_fd(impl_->monitor.get()) : -1;
}

void LinuxUsbEvents::Dispatch() {
  impl_->Dispatch();
}

}  // namespace varnok::platform
