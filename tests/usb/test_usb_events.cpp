// The udev watcher against umockdev's testbed: devices are created and removed in a private
// sysfs, and their uevents reach the watcher's monitor through umockdev's stand-in for the
// netlink socket, in the order they were sent.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <umockdev.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/linux/usb/LinuxUsbEvents.h"
#include "support/MockDevice.h"
#include "support/PollLoop.h"

using namespace std::chrono_literals;
using varnok::platform::LinuxUsbEvents;
using varnok::platform::UsbEventKind;
using varnok::platform::UsbEventsError;
using varnok::platform::UsbSubscription;
using varnok::test::PollLoop;

namespace {

// One delivery a subscriber heard: the kind it subscribed to and the ID it was given. The
// defaulted == lets whole recorded vectors compare.
struct Seen {
  UsbEventKind kind;
  std::string id;
  bool operator==(const Seen&) const = default;
};

// gtest finds PrintTo through argument-dependent lookup to print a Seen in failure messages. The
// array is indexed by the enumerator's value, so its order must match UsbEventKind.
[[maybe_unused]] void PrintTo(const Seen& seen, std::ostream* out) {
  static const char* const names[] = {"Creation", "Deletion", "Modification"};
  *out << names[static_cast<int>(seen.kind)] << " " << seen.id;
}

constexpr auto kCreation = UsbEventKind::Creation;
constexpr auto kDeletion = UsbEventKind::Deletion;
constexpr auto kModification = UsbEventKind::Modification;
// The ID every stick from PlugStick gets from its sysfs attributes: vendor 0781, product 5567,
// serial 4C530001.
const std::string kStick = "USB\\VID_0781&PID_5567\\4C530001";

class UsbEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    testbed_ = umockdev_testbed_new();
    ASSERT_TRUE(umockdev_in_mock_environment()) << "run the tests under umockdev-wrapper";
    // A root hub named usb1, the parent every plugged stick hangs from; its own add event comes
    // before any watcher exists.
    hub_ =
        Add("usb", "usb1", "", {"idVendor", "1d6b", "idProduct", "0002", "serial", "0000:00:14.0"},
            {"DEVTYPE", "usb_device"});
  }
  void TearDown() override { g_object_unref(testbed_); }

  // Adds a device to the testbed, which announces it with an "add" uevent; returns its path.
  std::string Add(const char* subsystem, const char* name, const std::string& parent,
                  std::vector<const char*> attributes, std::vector<const char*> properties) {
    return varnok::test::AddMockDevice(testbed_, subsystem, name, parent, std::move(attributes),
                                       std::move(properties));
  }

  std::string PlugStick(const char* port, const char* serial) {
    // The stick has only sysfs attributes and no PRODUCT or ID_SERIAL_SHORT property, so its ID
    // can come only from reading sysfs.
    return Add("usb", port, hub_, {"idVendor", "0781", "idProduct", "5567", "serial", serial},
               {"DEVTYPE", "usb_device"});
  }

  // As the kernel does it: the removal is announced, then sysfs is gone before anyone reads.
  void Unplug(const std::string& path) {
    // The remove uevent is queued before the sysfs entry goes, so by the time the watcher reads
    // the event the device's attributes are already gone.
    umockdev_testbed_uevent(testbed_, path.c_str(), "remove");
    umockdev_testbed_remove_device(testbed_, path.c_str());
  }

  std::unique_ptr<UsbSubscription> Record(LinuxUsbEvents& events, UsbEventKind kind,
                                          std::vector<Seen>& into) {
    // The callback writes through a reference, so the vector must outlive the subscription; each
    // test keeps the returned subscription for as long as it should hear.
    return events.ExecNotificationQueryAsync(kind, [&into, kind](const std::string& id) {
      into.push_back({kind, id});
    });
  }

  bool WaitFor(const std::vector<Seen>& seen, std::size_t count) {
    // Runs the poll loop until at least count deliveries are recorded; each caller asserts on the
    // result.
    return loop_.RunUntil([&] { return seen.size() >= count; });
  }

  UMockdevTestbed* testbed_ = nullptr;
  std::string hub_;
  PollLoop loop_;
  std::vector<Seen> seen_;
};

TEST_F(UsbEvents, DeviceWithSerialIsNamedBySerialWhenPluggedAndPulled) {
  LinuxUsbEvents events(&loop_);
  auto added = Record(events, kCreation, seen_);
  auto removed = Record(events, kDeletion, seen_);

  // Only sysfs describes this device: its removal event carries no PRODUCT, so at removal
  // the ID can come only from what was seen at plug-in.
  const std::string device = PlugStick("1-2", "4C530001");
  ASSERT_TRUE(WaitFor(seen_, 1));
  Unplug(device);
  ASSERT_TRUE(WaitFor(seen_, 2));

  EXPECT_EQ(seen_, (std::vector<Seen>{{kCreation, kStick}, {kDeletion, kStick}}));
}

TEST_F(UsbEvents, DevicePresentBeforeTheWatcherIsNamedAtRemoval) {
  const std::string device = PlugStick("1-2", "4C530001");
  // The watcher is made after the plug, so no add event reaches it; its removal ID must come from
  // the devices it finds present.
  LinuxUsbEvents events(&loop_);
  auto removed = Record(events, kDeletion, seen_);

  Unplug(device);
  ASSERT_TRUE(WaitFor(seen_, 1));

  EXPECT_EQ(seen_, (std::vector<Seen>{{kDeletion, kStick}}));
}

TEST_F(UsbEvents, QuickReplugIntoTheSamePortKeepsEachDeviceItsId) {
  LinuxUsbEvents events(&loop_);
  auto added = Record(events, kCreation, seen_);
  auto removed = Record(events, kDeletion, seen_);
  // Both devices get the same port and product but a different DEVNUM and serial, so a watcher
  // that re-read sysfs by port at removal would name the wrong device.
  const auto plug = [&](const char* serial, const char* devnum) {
    return Add("usb", "1-2", hub_,
               {"idVendor", "0781", "idProduct", "5567", "serial", serial, "devnum", devnum},
               {"DEVTYPE", "usb_device", "DEVNUM", devnum, "PRODUCT", "781/5567/100",
                "ID_SERIAL_SHORT", serial});
  };

  // All three events wait in the queue; when the first is read, sysfs already shows the
  // second device in that port.
  Unplug(plug("AAAA0001", "5"));
  plug("BBBB0002", "6");
  // The deletion is named AAAA0001 although sysfs already shows BBBB0002 in port 1-2, so the ID
  // comes from what was read at plug-in.
  ASSERT_TRUE(WaitFor(seen_, 3));

  EXPECT_EQ(seen_, (std::vector<Seen>{{kCreation, "USB\\VID_0781&PID_5567\\AAAA0001"},
                                      {kDeletion, "USB\\VID_0781&PID_5567\\AAAA0001"},
                                      {kCreation, "USB\\VID_0781&PID_5567\\BBBB0002"}}));
}

TEST_F(UsbEvents, DeviceWithoutSerialIsNamedByItsPortTheSameEachTime) {
  LinuxUsbEvents events(&loop_);
  auto added = Record(events, kCreation, seen_);
  auto removed = Record(events, kDeletion, seen_);

  // The same port twice with a new DEVNUM each time and no serial; both rounds give one ID from
  // the chain "1-3.2".
  for (const char* devnum : {"7", "8"}) {
    const std::string device =
        Add("usb", "1-3.2", hub_, {"idVendor", "046d", "idProduct", "c52b", "devnum", devnum},
            {"DEVTYPE", "usb_device", "DEVNUM", devnum});
    // Waiting for one more delivery after each step keeps each plug ahead of its unplug.
    ASSERT_TRUE(WaitFor(seen_, seen_.size() + 1));
    Unplug(device);
    ASSERT_TRUE(WaitFor(seen_, seen_.size() + 1));
  }

  const std::string id = "USB\\VID_046D&PID_C52B\\1&3&2";
  EXPECT_EQ(seen_, (std::vector<Seen>{
                       {kCreation, id}, {kDeletion, id}, {kCreation, id}, {kDeletion, id}}));
}

TEST_F(UsbEvents, WatcherThatNeverSawTheDeviceNamesItFromTheRemovalEvent) {
  LinuxUsbEvents first(&loop_);
  std::vector<Seen> firstSeen;
  auto firstAdded = Record(first, kCreation, firstSeen);
  auto firstRemoved = Record(first, kDeletion, firstSeen);
  const std::string device =
      Add("usb", "1-2", hub_, {"idVendor", "0781", "idProduct", "5567", "serial", "4C530001"},
          {"DEVTYPE", "usb_device", "PRODUCT", "781/5567/100", "ID_SERIAL_SHORT", "4C530001"});
  ASSERT_TRUE(WaitFor(firstSeen, 1));

  // Hidden from the bus listing, the device is missed when the second watcher reads which
  // devices are present, and it has no add event to learn from either.
  gchar* sys = umockdev_testbed_get_sys_dir(testbed_);
  std::filesystem::remove(std::string(sys) + "/bus/usb/devices/1-2");
  g_free(sys);
  LinuxUsbEvents second(&loop_);
  // The second watcher knows nothing of the device, so only the removal event's PRODUCT and
  // ID_SERIAL_SHORT can name it.
  auto secondRemoved = Record(second, kDeletion, seen_);

  Unplug(device);
  // Both watchers hear the one removal, each naming it its own way.
  ASSERT_TRUE(loop_.RunUntil([&] { return firstSeen.size() == 2 && seen_.size() == 1; }));

  EXPECT_EQ(firstSeen, (std::vector<Seen>{{kCreation, kStick}, {kDeletion, kStick}}));
  EXPECT_EQ(seen_, (std::vector<Seen>{{kDeletion, kStick}}));
}

TEST_F(UsbEvents, OnlyAddRemoveAndChangeOfUsbDevicesAreDelivered) {
  LinuxUsbEvents events(&loop_);
  auto added = Record(events, kCreation, seen_);
  auto removed = Record(events, kDeletion, seen_);
  auto changed = Record(events, kModification, seen_);

  const std::string device = PlugStick("1-2", "4C530001");
  ASSERT_TRUE(WaitFor(seen_, 1));
  umockdev_testbed_uevent(testbed_, device.c_str(), "bind");
  umockdev_testbed_uevent(testbed_, device.c_str(), "unbind");
  // An interface with usb_interface as DEVTYPE: its change and remove events are dropped although
  // they carry PRODUCT and a serial.
  const std::string interface =
      Add("usb", "1-2:1.0", device, {"bInterfaceClass", "08"},
          {"DEVTYPE", "usb_interface", "PRODUCT", "781/5567/100", "ID_SERIAL_SHORT", "4C530001"});
  umockdev_testbed_uevent(testbed_, interface.c_str(), "change");
  Unplug(interface);
  // An input device outside the usb subsystem: its events are dropped too.
  const std::string keyboard = Add("input", "input7", "", {"name", "Keyboard"},
                                   {"PRODUCT", "3/781/5567/100", "ID_SERIAL_SHORT", "X"});
  umockdev_testbed_uevent(testbed_, keyboard.c_str(), "change");
  Unplug(keyboard);
  // Sent last: once it arrives, everything sent before it has been read.
  umockdev_testbed_uevent(testbed_, device.c_str(), "change");
  ASSERT_TRUE(WaitFor(seen_, 2));

  // Of everything sent, only the stick's add and its final change arrive; bind and unbind produce
  // nothing.
  EXPECT_EQ(seen_, (std::vector<Seen>{{kCreation, kStick}, {kModification, kStick}}));
}

TEST_F(UsbEvents, SubscribersOfAKindHearInOrderUntilCancelled) {
  LinuxUsbEvents events(&loop_);
  std::vector<std::string> heard;
  std::unique_ptr<UsbSubscription> first, second, third, removal, last;
  const auto hear = [&](const char* who) {
    return [&heard, who](const std::string& id) { heard.push_back(who + (" " + id)); };
  };
  // Cancels itself, and the third before its turn comes.
  first = events.ExecNotificationQueryAsync(kCreation, [&](const std::string& id) {
    hear("first")(id);
    first->Cancel();
    third->Cancel();
  });
  second = events.ExecNotificationQueryAsync(kCreation, hear("second"));
  third = events.ExecNotificationQueryAsync(kCreation, hear("third"));
  removal = events.ExecNotificationQueryAsync(kDeletion, hear("removal"));

  PlugStick("1-2", "A1");
  ASSERT_TRUE(loop_.RunUntil([&] { return heard.size() >= 2; }));
  // Destroying the subscription stops the second from hearing B2; last, subscribed after the
  // others, is then the only Creation subscriber left.
  second.reset();
  last = events.ExecNotificationQueryAsync(kCreation, hear("last"));
  PlugStick("1-3", "B2");
  ASSERT_TRUE(loop_.RunUntil([&] { return heard.size() >= 3; }));

  EXPECT_EQ(heard, (std::vector<std::string>{"first USB\\VID_0781&PID_5567\\A1",
                                             "second USB\\VID_0781&PID_5567\\A1",
                                             "last USB\\VID_0781&PID_5567\\B2"}));
}

TEST_F(UsbEvents, SourceDestroyedByASubscriberDeliversNothingMore) {
  // Held through a unique_ptr so a subscriber can destroy the watcher in the middle of a dispatch.
  auto events = std::make_unique<LinuxUsbEvents>(&loop_);
  std::vector<std::string> heard;
  auto added = events->ExecNotificationQueryAsync(kCreation, [&](const std::string& id) {
    heard.push_back(id);
    // After the watcher is gone, neither alsoAdded's turn for A1 nor anything for B2 may run.
    events.reset();
  });
  auto alsoAdded = events->ExecNotificationQueryAsync(
      kCreation, [&](const std::string& id) { heard.push_back("also " + id); });
  // Both events are queued before the loop runs, so one dispatch meets both.
  PlugStick("1-2", "A1");
  PlugStick("1-3", "B2");
  // The loop stops once the subscriber has destroyed the watcher.
  ASSERT_TRUE(loop_.RunUntil([&] { return !events; }));

  EXPECT_EQ(heard, (std::vector<std::string>{"USB\\VID_0781&PID_5567\\A1"}));
}

// Lowers the open-file limit to nothing: descriptors already open stay usable, the next
// socket() fails with EMFILE.
class NoNewDescriptors {
 public:
  NoNewDescriptors() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit none = saved_;
    // Only the soft limit drops to 0; the hard limit stays, so the destructor can raise the soft
    // limit back.
    none.rlim_cur = 0;
    setrlimit(RLIMIT_NOFILE, &none);
  }
  ~NoNewDescriptors() { setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_{};
};

TEST_F(UsbEvents, SubscribingFailsCleanlyWhenTheMonitorCannotBeOpened) {
  LinuxUsbEvents events(&loop_);
  std::string message;
  try {
    const NoNewDescriptors limit;
    // Throws before returning, so no subscription exists; the limit is restored as the try scope
    // unwinds.
    Record(events, kCreation, seen_);
  } catch (const UsbEventsError& error) {
    message = error.what();
  }
  // The error names the udev monitor as what could not be opened.
  EXPECT_NE(message.find("udev monitor"), std::string::npos) << message;
  // After the failure the watcher has no descriptor open: Fd() answers -1.
  EXPECT_EQ(events.Fd(), -1);

  // The next subscription tries again.
  auto added = Record(events, kCreation, seen_);
  PlugStick("1-2", "4C530001");
  ASSERT_TRUE(WaitFor(seen_, 1));
  EXPECT_EQ(seen_, (std::vector<Seen>{{kCreation, kStick}}));
}

}  // namespace
