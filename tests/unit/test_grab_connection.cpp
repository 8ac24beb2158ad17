// The grab connection's raw stream, against a socket pair standing in for the X server: the
// request it writes, packets read whole (whatever their length, however they arrive), the grab's
// answer (only the one to its own request), a length word no packet of its can have, and a
// connection that outlives one holder's descriptor.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <memory>
#include <thread>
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
// A packet's first 32 bytes only, whose length word announces `words` more.
std::vector<uint8_t> Announcing(uint8_t type, uint32_t words) {
  auto p = Packet(type, 0);
  std::memcpy(p.data() + 4, &words, 4);
  return p;
}
std::vector<uint8_t> Key(uint8_t type, uint8_t keycode) {
  return Packet(type, keycode);
}
std::vector<uint8_t> GrabAnswer(uint8_t status, uint16_t sequence = 0) {
  auto p = Packet(1, status);
  std::memcpy(p.data() + 2, &sequence, 2);
  return p;
}
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The X server's side of the requests: each one read whole and numbered as the server numbers
// them, after the `count` that earlier holders of the connection made. TranslateCoordinates is
// answered with the place it asks for (the root onto itself), GrabKeyboard with the next of the
// statuses given (kFailed: a BadWindow error), each under its request's number.
struct Server {
  Server(int server, uint16_t earlier) : fd(server), count(earlier) {}
  int fd;
  uint16_t count;
  std::vector<std::vector<uint8_t>> requests;

  void Send(std::vector<uint8_t> packet) {
    ++count;
    std::memcpy(packet.data() + 2, &count, 2);
    ASSERT_EQ(write(fd, packet.data(), packet.size()), static_cast<ssize_t>(packet.size()));
  }
  // Reads and answers requests until every status has been given.
  void Answer(std::vector<uint8_t> statuses) {
    size_t given = 0;
    while (given < statuses.size()) {
      std::vector<uint8_t> request(4);
      if (recv(fd, request.data(), 4, MSG_WAITALL) != 4) return;
      uint16_t length;
      std::memcpy(&length, &request[2], 2);
      request.resize(4 * size_t{length});
      if (recv(fd, request.data() + 4, request.size() - 4, MSG_WAITALL) !=
          static_cast<ssize_t>(request.size() - 4))
        return;
      requests.push_back(request);
      if (request[0] == XCB_TRANSLATE_COORDINATES) {
        auto echo = Packet(1, 1);
        std::memcpy(echo.data() + 12, &request[12], 4);
        Send(echo);
      } else if (request[0] == XCB_GRAB_KEYBOARD) {
        const uint8_t status = statuses[given++];
        auto answer = Packet(1, status);
        if (status == GrabConnection::kFailed) {
          answer = Packet(0, 3);  // BadWindow
          answer[10] = XCB_GRAB_KEYBOARD;
        }
        Send(answer);
      } else {
        ++count;  // no reply
      }
    }
  }
};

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
  // The server, answering in a thread of its own while a grab waits for its answer.
  std::thread Serve(Server& as, std::vector<uint8_t> statuses) const {
    return std::thread([&as, statuses] { as.Answer(statuses); });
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
      {"the largest packet whole", Packet(1, 0, (GrabConnection::kLargestPacket - 32) / 4),
       GrabConnection::kLargestPacket, 0},
      // Stopped at the length word, whatever follows it.
      {"an event, then a reply announcing 16 GiB", event + Announcing(1, 0xFFFFFFFF) + event, 32,
       32 + 4 * size_t{0xFFFFFFFF}},
      {"a generic event one word beyond the largest packet, all there",
       Announcing(35, (GrabConnection::kLargestPacket - 32) / 4 + 1) +
           std::vector<uint8_t>(GrabConnection::kLargestPacket - 32 + 4, 0),
       0, GrabConnection::kLargestPacket + 4},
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
  Server x{s.server, 700};
  // A key typed before the answer: kept for Read, not lost.
  s.Write(Key(XCB_KEY_PRESS, 38));
  std::thread answering = s.Serve(x, {XCB_GRAB_STATUS_SUCCESS});
  EXPECT_EQ(s.connection->GrabKeyboard(10s), XCB_GRAB_STATUS_SUCCESS);
  answering.join();
  EXPECT_TRUE(s.connection->Held());

  // Taken over, it cannot know how many requests were made before it: the one whose answer
  // tells it goes first.
  ASSERT_EQ(x.requests.size(), 2u);
  const std::vector<uint8_t>& mark = x.requests[0];
  ASSERT_EQ(mark.size(), 16u);
  EXPECT_EQ(mark[0], XCB_TRANSLATE_COORDINATES);
  uint32_t from, to;
  std::memcpy(&from, &mark[4], 4);
  std::memcpy(&to, &mark[8], 4);
  EXPECT_EQ(from, kRoot);
  EXPECT_EQ(to, kRoot);

  const std::vector<uint8_t>& request = x.requests[1];
  ASSERT_EQ(request.size(), 16u);
  EXPECT_EQ(request[0], XCB_GRAB_KEYBOARD);
  EXPECT_EQ(request[1], 0) << "owner_events off: every key comes to this connection";
  uint32_t window, time;
  std::memcpy(&window, &request[4], 4);
  std::memcpy(&time, &request[8], 4);
  EXPECT_EQ(window, kRoot);
  EXPECT_EQ(time, 0u);
  EXPECT_EQ(request[12], XCB_GRAB_MODE_ASYNC);
  EXPECT_EQ(request[13], XCB_GRAB_MODE_ASYNC);

  s.Write(Key(XCB_KEY_RELEASE, 38));
  EXPECT_EQ(s.Keys(*s.connection), (std::vector<int>{38, -38}));

  // Counted from then on: the next grab goes alone.
  s.connection->ForgetGrab();
  answering = s.Serve(x, {XCB_GRAB_STATUS_SUCCESS});
  EXPECT_EQ(s.connection->GrabKeyboard(10s), XCB_GRAB_STATUS_SUCCESS);
  answering.join();
  ASSERT_EQ(x.requests.size(), 3u);
  EXPECT_EQ(x.requests[2][0], XCB_GRAB_KEYBOARD);

  s.connection->UngrabKeyboard();
  EXPECT_FALSE(s.connection->Held());
  std::array<uint8_t, 64> ungrab{};
  ASSERT_EQ(read(s.server, ungrab.data(), ungrab.size()), 8);
  EXPECT_EQ(ungrab[0], XCB_UNGRAB_KEYBOARD);
  uint16_t length;
  std::memcpy(&length, &ungrab[2], 2);
  EXPECT_EQ(length, 2);
}

// Only the reply or error numbered as the grab's request answers it: one that comes first with
// another number answers a request made before (by an earlier holder of the connection, or an
// earlier grab whose answer came late).
TEST(GrabConnection, TheGrabsAnswer) {
  auto error = [](uint16_t sequence) {
    auto e = Packet(0, 3);  // BadWindow
    e[10] = XCB_GRAB_KEYBOARD;
    std::memcpy(e.data() + 2, &sequence, 2);
    return e;
  };
  constexpr uint16_t kEarlier = 700;  // requests made before this holder's first
  struct Case {
    const char* name;
    bool counted;                // a grab answered first, so the count is known
    std::vector<uint8_t> first;  // written before the answer
    uint8_t given;
    uint8_t status;
    bool held;
  } cases[] = {
      {"refused",
       false,
       {},
       XCB_GRAB_STATUS_ALREADY_GRABBED,
       XCB_GRAB_STATUS_ALREADY_GRABBED,
       false},
      {"an error", false, {}, GrabConnection::kFailed, GrabConnection::kFailed, false},
      {"an earlier holder's success, then a refusal", false,
       GrabAnswer(XCB_GRAB_STATUS_SUCCESS, kEarlier), XCB_GRAB_STATUS_ALREADY_GRABBED,
       XCB_GRAB_STATUS_ALREADY_GRABBED, false},
      {"an earlier holder's error, then success", false, error(kEarlier), XCB_GRAB_STATUS_SUCCESS,
       XCB_GRAB_STATUS_SUCCESS, true},
      {"counted: the first grab's success again, then a refusal", true,
       GrabAnswer(XCB_GRAB_STATUS_SUCCESS, kEarlier + 2), XCB_GRAB_STATUS_ALREADY_GRABBED,
       XCB_GRAB_STATUS_ALREADY_GRABBED, false},
      {"counted: a refusal, then success", true,
       GrabAnswer(XCB_GRAB_STATUS_ALREADY_GRABBED, kEarlier + 2), XCB_GRAB_STATUS_SUCCESS,
       XCB_GRAB_STATUS_SUCCESS, true},
  };
  for (const Case& c : cases) {
    Stream s;
    Server x{s.server, kEarlier};
    if (c.counted) {
      std::thread answering = s.Serve(x, {XCB_GRAB_STATUS_SUCCESS});
      ASSERT_EQ(s.connection->GrabKeyboard(10s), XCB_GRAB_STATUS_SUCCESS) << c.name;
      answering.join();
      s.connection->ForgetGrab();
    }
    s.Write(c.first);
    std::thread answering = s.Serve(x, {c.given});
    EXPECT_EQ(s.connection->GrabKeyboard(10s), c.status) << c.name;
    answering.join();
    EXPECT_EQ(s.connection->Held(), c.held) << c.name;
  }
  // An answer that comes after the wait is read with the keys.
  Stream late;
  Server x{late.server, kEarlier};
  EXPECT_EQ(late.connection->GrabKeyboard(0ms), GrabConnection::kNoAnswer);
  EXPECT_FALSE(late.connection->Held());
  x.Answer({XCB_GRAB_STATUS_SUCCESS});
  late.Write(Key(XCB_KEY_PRESS, 24));
  EXPECT_EQ(late.Keys(*late.connection), std::vector<int>{24});
  EXPECT_TRUE(late.connection->Held());
}

// A length word no packet of this connection can have: the stream cannot be read on, and the
// connection ends for every holder, with nothing of that size taken.
TEST(GrabConnection, APacketLargerThanAnyOfItsOwnEndsTheConnection) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"a reply announcing 16 GiB", Announcing(1, 0xFFFFFFFF)},
      {"a generic event one word beyond the largest packet",
       Announcing(35, (GrabConnection::kLargestPacket - 32) / 4 + 1) +
           std::vector<uint8_t>(GrabConnection::kLargestPacket - 32 + 4, 0)},
  };
  for (const Case& c : cases) {
    Stream s;
    s.Write(Key(XCB_KEY_PRESS, 30) + c.bytes);
    // The key before it still comes.
    EXPECT_EQ(s.Keys(*s.connection), std::vector<int>{30}) << c.name;
    EXPECT_FALSE(s.connection->Read(nullptr)) << c.name;
    EXPECT_TRUE(s.connection->Ended()) << c.name;
    char byte;
    EXPECT_EQ(recv(s.server, &byte, 1, MSG_DONTWAIT), 0) << c.name << ": the server sees no end";
    EXPECT_EQ(s.connection->GrabKeyboard(10ms), GrabConnection::kFailed) << c.name;
  }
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
