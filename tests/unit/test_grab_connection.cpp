// The grab connection's raw stream, against a socket pair standing in for the X server: the
// request it writes, packets read whole (whatever their length, however they arrive), the grab's
// answer, and a connection that outlives one holder's descriptor.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "watchdog/GrabConnection.h"

namespace {

using varnok::watchdog::GrabConnection;
using namespace std::chrono_literals;

constexpr xcb_window_t kRoot = 0x4A1;

std::vector<uint8_t> Packet(uint8_t type, uint8_t detail, uint32_t extraWords = 0) {
  std::vector<uint8_t> p(32 + 4 * extraWords, 0);
  p[0] = type;
  p[1] = detail;
  std::memcpy(p.data() + 4, &extraWords, 4);
  return p;
}
std::vector<uint8_t> Key(uint8_t type, uint8_t keycode) {
  return Packet(type, keycode);
}
std::vector<uint8_t> GrabAnswer(uint8_t status) {
  return Packet(1, status);
}
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The server's end of the stream and the connection adopted on the other.
struct Stream {
  Stream() {
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    server = fds[0];
    connection = GrabConnection::Adopt(fds[1], kRoot);
  }
  ~Stream() {
    if (server >= 0) close(server);
  }
  void Write(const std::vector<uint8_t>& bytes) const {
    ASSERT_EQ(write(server, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The key codes Read hands over, in order (presses as +code, releases as -code).
  std::vector<int> Keys(GrabConnection& c) const {
    std::vector<int> keys;
    c.Read([&](const xcb_key_press_event_t& key) {
      keys.push_back((key.response_type & 0x7F) == XCB_KEY_PRESS ? key.detail : -key.detail);
    });
    return keys;
  }
  int server = -1;
  std::unique_ptr<GrabConnection> connection;
};

TEST(GrabConnection, WholePacketsCountsOnlyWholeOnes) {
  const auto event = Key(XCB_KEY_PRESS, 38);
  const auto reply = Packet(1, 0, 2);     // 32 + 8 bytes
  const auto generic = Packet(35, 0, 3);  // 32 + 12 bytes
  const auto error = Packet(0, 3);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t whole;
    size_t need;
  } cases[] = {
      {"nothing", {}, 0, 0},
      {"part of an event", std::vector<uint8_t>(event.begin(), event.begin() + 20), 0, 32},
      {"one event", event, 32, 0},
      {"an event and part of one", event + std::vector<uint8_t>(5, 2), 32, 32},
      {"a long reply whole", reply, 40, 0},
      {"a long reply's first 32 bytes", std::vector<uint8_t>(reply.begin(), reply.begin() + 32), 0,
       40},
      {"an event, then a generic event short by 4",
       event + std::vector<uint8_t>(generic.begin(), generic.end() - 4), 32, 44},
      {"error, generic, event", error + generic + event, 32 + 44 + 32, 0},
  };
  for (const Case& c : cases) {
    size_t need = 99;
    EXPECT_EQ(GrabConnection::WholePackets(c.bytes.data(), c.bytes.size(), need), c.whole)
        << c.name;
    EXPECT_EQ(need, c.need) << c.name;
  }
}

TEST(GrabConnection, GrabsTheRootInOneRequestAndKeepsKeysThatCameFirst) {
  Stream s;
  ASSERT_TRUE(s.connection);
  // A key typed before the answer: kept for Read, not lost.
  s.Write(Key(XCB_KEY_PRESS, 38) + GrabAnswer(XCB_GRAB_STATUS_SUCCESS));
  EXPECT_EQ(s.connection->GrabKeyboard(100ms), XCB_GRAB_STATUS_SUCCESS);
  EXPECT_TRUE(s.connection->Held());

  std::array<uint8_t, 64> request{};
  ASSERT_EQ(read(s.server, request.data(), request.size()), 16);
  EXPECT_EQ(request[0], XCB_GRAB_KEYBOARD);
  EXPECT_EQ(request[1], 0) << "owner_events off: every key comes to this connection";
  uint16_t length;
  uint32_t window, time;
  std::memcpy(&length, &request[2], 2);
  std::memcpy(&window, &request[4], 4);
  std::memcpy(&time, &request[8], 4);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(window, kRoot);
  EXPECT_EQ(time, 0u);
  EXPECT_EQ(request[12], XCB_GRAB_MODE_ASYNC);
  EXPECT_EQ(request[13], XCB_GRAB_MODE_ASYNC);

  s.Write(Key(XCB_KEY_RELEASE, 38));
  EXPECT_EQ(s.Keys(*s.connection), (std::vector<int>{38, -38}));

  s.connection->UngrabKeyboard();
  EXPECT_FALSE(s.connection->Held());
  ASSERT_EQ(read(s.server, request.data(), request.size()), 8);
  EXPECT_EQ(request[0], XCB_UNGRAB_KEYBOARD);
  std::memcpy(&length, &request[2], 2);
  EXPECT_EQ(length, 2);
}

TEST(GrabConnection, TheGrabsAnswer) {
  struct Case {
    const char* name;
    std::vector<uint8_t> answer;
    uint8_t status;
    bool held;
  } cases[] = {
      {"refused", GrabAnswer(XCB_GRAB_STATUS_ALREADY_GRABBED), XCB_GRAB_STATUS_ALREADY_GRABBED,
       false},
      {"an error",
       [] {
         auto e = Packet(0, 3);  // BadWindow
         e[10] = XCB_GRAB_KEYBOARD;
         return e;
       }(),
       GrabConnection::kFailed, false},
  };
  for (const Case& c : cases) {
    Stream s;
    s.Write(c.answer);
    EXPECT_EQ(s.connection->GrabKeyboard(100ms), c.status) << c.name;
    EXPECT_EQ(s.connection->Held(), c.held) << c.name;
  }
  // An answer that comes after the wait is read with the keys.
  Stream late;
  EXPECT_EQ(late.connection->GrabKeyboard(5ms), GrabConnection::kNoAnswer);
  EXPECT_FALSE(late.connection->Held());
  late.Write(GrabAnswer(XCB_GRAB_STATUS_SUCCESS) + Key(XCB_KEY_PRESS, 24));
  EXPECT_EQ(late.Keys(*late.connection), std::vector<int>{24});
  EXPECT_TRUE(late.connection->Held());
}

TEST(GrabConnection, ReadsOnlyWholePacketsSoTheNextReaderStartsAligned) {
  Stream s;
  // A long reply, a generic event and an event that has come in part.
  const auto key = Key(XCB_KEY_PRESS, 52);
  s.Write(Packet(1, 0, 6) + Packet(35, 0, 2) + Key(XCB_KEY_PRESS, 40) +
          std::vector<uint8_t>(key.begin(), key.begin() + 12));
  EXPECT_EQ(s.Keys(*s.connection), std::vector<int>{40});
  // Another process takes over the descriptor here: its stream starts with that event.
  const int copy = dup(s.connection->Fd());
  s.connection.reset();
  auto next = GrabConnection::Adopt(copy, kRoot);
  ASSERT_TRUE(next);
  s.Write(std::vector<uint8_t>(key.begin() + 12, key.end()) + Key(XCB_KEY_RELEASE, 52));
  EXPECT_EQ(s.Keys(*next), (std::vector<int>{52, -52}));
}

TEST(GrabConnection, OneHolderClosingLeavesTheConnectionToTheOther) {
  Stream s;
  auto other = GrabConnection::Adopt(dup(s.connection->Fd()), kRoot);
  s.connection.reset();
  EXPECT_FALSE(other->CheckEnded());
  s.Write(Key(XCB_KEY_PRESS, 9));
  EXPECT_EQ(s.Keys(*other), std::vector<int>{9});
  // The server's end gone: seen without reading, and by a read.
  close(s.server);
  s.server = -1;
  EXPECT_TRUE(other->CheckEnded());
  EXPECT_FALSE(other->Read(nullptr));
  EXPECT_EQ(other->GrabKeyboard(10ms), GrabConnection::kFailed);
}

TEST(GrabConnection, AdoptsOnlyASocket) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  EXPECT_FALSE(GrabConnection::Adopt(pipeFds[0], kRoot));
  EXPECT_FALSE(GrabConnection::Adopt(-1, kRoot));
  close(pipeFds[0]);
  close(pipeFds[1]);
}

}  // namespace
