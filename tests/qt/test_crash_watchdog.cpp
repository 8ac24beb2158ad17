// Lock after lock, the crash watchdog started at each lock and told to end at each unlock is
// reaped every time: no zombie child is left, and the program's descriptors and threads stay
// as they were. The real varnok-watchdog runs (beside this binary), without a display.
// VARNOK_LOCK_CYCLES sets how many locks (200 by default); the figures before and after are
// printed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/EventLog.h"
#include "platform/qt/CrashWatchdog.h"
#include "platform/qt/InputGrab.h"

namespace {

using namespace std::chrono_literals;

struct NoLog : varnok::platform::EventLog {
  void LogEvent(std::string_view) override {}
};

struct Figures {
  int children = 0;  // this process's children, ended (zombies) or not
  int zombies = 0;
  int descriptors = 0;
  int threads = 0;
  long rssKiB = 0;
};

long StatusField(std::string_view name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(name)) return std::atol(line.c_str() + name.size());
  return -1;
}

Figures Now() {
  Figures f;
  const std::string parent = std::to_string(getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    if (!std::getline(stat, text)) continue;
    // pid (comm) state ppid ...: the name may hold spaces, the last ')' ends it.
    const auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 2));
    std::string state, ppid;
    rest >> state >> ppid;
    if (ppid != parent) continue;
    ++f.children;
    if (state == "Z") ++f.zombies;
  }
  for ([[maybe_unused]] const auto& fd : std::filesystem::directory_iterator("/proc/self/fd"))
    ++f.descriptors;
  f.threads = static_cast<int>(StatusField("Threads:"));
  f.rssKiB = StatusField("VmRSS:");
  return f;
}

std::string Text(const Figures& f) {
  return std::to_string(f.children) + " children (" + std::to_string(f.zombies) + " zombies), " +
         std::to_string(f.descriptors) + " descriptors, " + std::to_string(f.threads) +
         " threads, " + std::to_string(f.rssKiB) + " KiB resident";
}

TEST(CrashWatchdog, EveryWatchdogOfLockAfterLockIsReaped) {
  // The watchdog must not reach a desktop the test happens to run on.
  unsetenv("DISPLAY");
  const char* asked = std::getenv("VARNOK_LOCK_CYCLES");
  const int cycles = asked ? std::atoi(asked) : 200;
  NoLog log;
  varnok::platform::InputGrab grab(log);
  QWidget cover;
  // A Qt child of the cover, as the lock makes it.
  auto* watchdog = new varnok::platform::CrashWatchdog(cover, grab);
  QCoreApplication::processEvents();
  const Figures before = Now();
  for (int i = 0; i < cycles; ++i) {
    watchdog->Start();
    QCoreApplication::processEvents();
    watchdog->Stop();
    QCoreApplication::processEvents();
  }
  // Every watchdog ends on "U" within moments; a ceiling for a loaded machine.
  const auto until = std::chrono::steady_clock::now() + 60s;
  Figures after = Now();
  while (after.children > before.children && std::chrono::steady_clock::now() < until) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    usleep(10'000);
    after = Now();
  }
  std::printf("%d locks and unlocks\n  before: %s\n  after:  %s\n", cycles, Text(before).c_str(),
              Text(after).c_str());
  EXPECT_EQ(after.zombies, 0);
  EXPECT_EQ(after.children, before.children);
  EXPECT_EQ(after.descriptors, before.descriptors);
  EXPECT_EQ(after.threads, before.threads);
}

}  // namespace
