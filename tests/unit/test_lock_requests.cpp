// The command line and the lock-request socket between `varnok --lock` and the running
// instance, over a real Unix socket in a private folder.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "platform/linux/CommandLine.h"
#include "platform/linux/LockRequests.h"

namespace {

using varnok::platform::Command;
using varnok::platform::LockRequestListener;
using varnok::platform::LockRequestResult;
using varnok::platform::RequestLock;

// The table pins parsing down to three accepted forms: no argument (Run), a single "--lock", or a
// single "--help" or "-h"; repeats, extra words, other letter case, single-dash forms and an empty
// argument all give Unknown.
TEST(CommandLine, OnlyNoArgumentLockOrHelpIsTaken) {
  struct Case {
    std::vector<std::string> args;
    Command command;
  } cases[] = {
      {{}, Command::Run},
      {{"--lock"}, Command::Lock},
      {{"--help"}, Command::Help},
      {{"-h"}, Command::Help},
      {{"--lock", "--lock"}, Command::Unknown},
      {{"--lock", "now"}, Command::Unknown},
      {{"--Lock"}, Command::Unknown},
      {{"-lock"}, Command::Unknown},
      {{"-platform"}, Command::Unknown},
      {{""}, Command::Unknown},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Brackets make an empty argument visible in a failure message: {""} prints as "[]", while no
    // arguments print nothing.
    for (const std::string& a : c.args) shown += "[" + a + "]";
    EXPECT_EQ(varnok::platform::ParseCommandLine(c.args), c.command) << shown;
  }
}

class RecordingLog : public varnok::platform::EventLog {
 public:
  // Keeps every logged text, so a failed Listening() check can print the last reason given.
  void LogEvent(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

// Hands the listener's callback to the test, which plays the event loop.
class ManualWatcher : public varnok::platform::FdWatcher {
 public:
  // The descriptor is ignored and an empty Watch returned; only the callback is kept, so the test
  // decides when "readable" fires by calling it directly.
  std::unique_ptr<Watch> WatchReadable(int, std::function<void()> onReadable) override {
    readable = std::move(onReadable);
    return std::make_unique<Watch>();
  }
  std::function<void()> readable;
};

class LockRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder readable by the owner
    // alone; TearDown removes the socket first so that rmdir finds the folder empty.
    char dir[] = "/tmp/varnok-lock-requests-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    dir_ = dir;
    path_ = dir_ + "/instance.sock";
  }
  void TearDown() override {
    ::unlink(path_.c_str());
    ::rmdir(dir_.c_str());
  }

  // One request, with the event loop run until it is answered.
  LockRequestResult Ask(ManualWatcher& watcher) {
    // RequestLock waits for its answer, so it runs on another thread while this one plays the
    // event loop, firing the listener's readable callback every 5 ms until the answer is ready.
    auto answer = std::async(std::launch::async, [this] { return RequestLock(path_, 5000); });
    while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
      if (watcher.readable) watcher.readable();
    return answer.get();
  }

  std::string dir_;
  std::string path_;
  RecordingLog log_;
};

TEST_F(LockRequests, EachRequestLocksOnceAndIsAnsweredWithTheOutcome) {
  ManualWatcher watcher;
  int calls = 0;
  bool locks = true;
  // The callback counts its calls and returns `locks`, so the test sees each request cause exactly
  // one lock attempt and a false return reach the requester as Refused.
  LockRequestListener listener(
      path_, watcher,
      [&] {
        ++calls;
        return locks;
      },
      log_);
  ASSERT_TRUE(listener.Listening()) << (log_.lines.empty() ? "" : log_.lines.back());

  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  // Only the permission bits are compared: owner read and write, nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the socket must be the user's alone";

  EXPECT_EQ(Ask(watcher), LockRequestResult::Locked);
  EXPECT_EQ(calls, 1);
  locks = false;
  EXPECT_EQ(Ask(watcher), LockRequestResult::Refused);
  EXPECT_EQ(calls, 2);
}

TEST_F(LockRequests, NoInstanceWhenNothingListens) {
  // Nothing at the path at all.
  EXPECT_EQ(RequestLock(path_, 1000), LockRequestResult::NoInstance);
  // A socket a dead instance left behind.
  {
    ManualWatcher watcher;
    LockRequestListener listener(
        path_, watcher, [] { return true; }, log_);
    ASSERT_TRUE(listener.Listening());
    // A hard link keeps the socket file under a second name while the listener is destroyed;
    // renaming it back leaves a socket file at the path with nobody accepting on it.
    ASSERT_EQ(::link(path_.c_str(), (path_ + ".kept").c_str()), 0);
  }
  ASSERT_EQ(::rename((path_ + ".kept").c_str(), path_.c_str()), 0);
  EXPECT_EQ(RequestLock(path_, 1000), LockRequestResult::NoInstance);
  // A path too long for a socket address is no instance either, never a crash.
  EXPECT_EQ(RequestLock(dir_ + "/" + std::string(200, 'x'), 1000), LockRequestResult::NoInstance);
}

// The stale socket file built as in the previous test must not stop a new listener from coming up
// and answering.
TEST_F(LockRequests, ANewInstanceTakesOverADeadOnesSocket) {
  {
    ManualWatcher first;
    LockRequestListener dead(
        path_, first, [] { return true; }, log_);
    ASSERT_EQ(::link(path_.c_str(), (path_ + ".kept").c_str()), 0);
  }
  ASSERT_EQ(::rename((path_ + ".kept").c_str(), path_.c_str()), 0);
  ManualWatcher watcher;
  LockRequestListener listener(
      path_, watcher, [] { return true; }, log_);
  ASSERT_TRUE(listener.Listening());
  EXPECT_EQ(Ask(watcher), LockRequestResult::Locked);
}

TEST_F(LockRequests, AnInstanceThatNeverAnswersIsARefusal) {
  // Listening, but its event loop never runs.
  ManualWatcher watcher;
  LockRequestListener listener(
      path_, watcher, [] { return true; }, log_);
  // The watcher's callback is never fired, so the connection is never answered; after the 200 ms
  // given, the outcome is Refused rather than NoInstance, since a listener exists.
  EXPECT_EQ(RequestLock(path_, 200), LockRequestResult::Refused);
}

}  // namespace
