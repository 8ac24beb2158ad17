// Which uevents the watcher reads. umockdev sends its events to both sources, so the tests
// of the watcher cannot tell them apart: the choice is checked here.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/linux/usb/UeventSource.h"

using varnok::platform::MonitorName;
using varnok::platform::OpenUeventSource;
using varnok::platform::UeventSource;

namespace varnok::platform {
[[maybe_unused]] void PrintTo(UeventSource source, std::ostream* out) {
  *out << MonitorName(source);
}
}  // namespace varnok::platform

namespace {

constexpr auto kUdev = UeventSource::Udev;
constexpr auto kKernel = UeventSource::Kernel;

TEST(OpenUeventSource, UdevdsWhileItsControlFileIsThereElseTheKernelsTheOtherOnlyWhenNeeded) {
  char dir[] = "/tmp/varnok-udev-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string control = std::string(dir) + "/control";
  struct Case {
    bool udevdRunning;                // its control file is there
    std::vector<UeventSource> opens;  // the sources that can be opened
    std::vector<UeventSource> tried;
    std::optional<UeventSource> opened;
  } cases[] = {
      {true, {kUdev, kKernel}, {kUdev}, kUdev},       // udevd runs: its events
      {false, {kUdev, kKernel}, {kKernel}, kKernel},  // no udevd: the kernel's
      {true, {kKernel}, {kUdev, kKernel}, kKernel},   // the first one fails: the other
      {false, {kUdev}, {kKernel, kUdev}, kUdev},      //
      {true, {}, {kUdev, kKernel}, std::nullopt},     // neither opens
      {false, {}, {kKernel, kUdev}, std::nullopt},    //
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "udevd running " << c.udevdRunning << ", " << c.opens.size()
                                    << " sources can be opened");
    if (c.udevdRunning)
      std::ofstream(control).close();
    else
      ::unlink(control.c_str());
    std::vector<UeventSource> tried;
    const auto opened = OpenUeventSource(control.c_str(), [&](UeventSource source) {
      tried.push_back(source);
      return std::find(c.opens.begin(), c.opens.end(), source) != c.opens.end();
    });
    EXPECT_EQ(tried, c.tried);
    EXPECT_EQ(opened, c.opened);
  }
  ::unlink(control.c_str());
  ::rmdir(dir);
}

}  // namespace
