// The program started again by the crash watchdog gets descriptor 5 and the variable that says
// the keyboard is held only when the watchdog holds a grab connection that lives: a socket of
// the watchdog's own sitting on that number (its cover's X connection) must never be taken
// for one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "watchdog/Protocol.h"
#include "watchdog/Restart.h"

namespace {

using varnok::test::TempFolder;
using varnok::watchdog::kGrabFd;
using varnok::watchdog::Restart;

// A program that writes what it was started with: the variable, and whether descriptor 5 is
// open in it.
constexpr char kProgram[] = R"(#!/bin/sh
if [ -e /proc/$$/fd/5 ]; then fd=open; else fd=closed; fi
echo "${VARNOK_KEYBOARD_HELD:-unset} $fd ${VARNOK_START_LOCKED:-unset}" > "$OUT"
)";

// Another socket on descriptor 5 for the test's time, as the watchdog's own connection may sit
// there.
struct SocketOnGrabFd {
  SocketOnGrabFd() {
    saved = dup(kGrabFd);
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    EXPECT_EQ(dup3(ends[0], kGrabFd, O_CLOEXEC), kGrabFd);
  }
  ~SocketOnGrabFd() {
    if (saved >= 0) {
      dup2(saved, kGrabFd);
      close(saved);
    } else {
      close(kGrabFd);
    }
    close(ends[0]);
    close(ends[1]);
  }
  int saved = -1;
  int ends[2] = {-1, -1};
};

TEST(Restart, HandsDescriptorFiveOnOnlyWithAGrabConnectionHeld) {
  struct Case {
    bool grabHeld;
    const char* started;  // the variable, descriptor 5, the start-locked variable
  } cases[] = {
      {false, "unset closed 1"},
      {true, "1 open 1"},
  };
  TempFolder folder("varnok-restart-");
  const std::string program = (folder.Path() / "program").string();
  std::ofstream(program) << kProgram;
  ASSERT_EQ(chmod(program.c_str(), 0700), 0);
  const std::string out = (folder.Path() / "out").string();
  SocketOnGrabFd socket;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grabHeld ? "grab connection held" : "none held");
    // The watchdog's environment may carry the variable itself: it never decides.
    std::string outVariable = "OUT=" + out;
    std::string held = "VARNOK_KEYBOARD_HELD=1";
    std::vector<char*> environment = {outVariable.data(), held.data(), nullptr};
    Restart restart(program, environment.data());
    restart.Tick(c.grabHeld);
    const pid_t pid = restart.Running();
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream file(out);
    std::string line;
    std::getline(file, line);
    EXPECT_EQ(line, c.started);
  }
}

}  // namespace
