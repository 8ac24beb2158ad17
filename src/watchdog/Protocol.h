// What the program and its crash watchdog (varnok-watchdog) agree on; both include this
// header, and nothing else of either side.
//
// The program starts the watchdog when its lock cover shows, with its executable and the cover's
// X window id as arguments, and three descriptors:
//   kSocketFd   its end of a stream socket between the two; the program writes kUnlocked
//               when the cover hides (every unlock and every clean exit), and the watchdog
//               ends. The socket closing without it means the program died while locked.
//   kDisplayFd  a copy of the program's X connection, never read or written by the watchdog
//               (it watches it for its end only: another client may have it ended):
//               the X server cannot see the program end while it is open, so the dead
//               program's cover and grabs stay up until the watchdog ends that client and
//               takes the grabs in one server grab. Closed then, and by the watchdog's end at
//               every unlock: held longer it would keep a cover and grabs nobody answers for.
//   kGrabFd     a copy of the grab connection (watchdog/GrabConnection.h), when the program
//               has one: a connection of the program's that owns no resource, which no other
//               client can end, holding the keyboard on the root for the whole lock. While the
//               program is dead the watchdog's copy keeps it open, and the keyboard grabbed,
//               with no gap at all: the watchdog's cover takes the pointer only. The watchdog
//               reads (and drops) its keys only while no instance of the program runs, and
//               starts the program again with it as kGrabFd and kKeyboardHeldVariable set to
//               "1": that instance adopts it, nothing to grab, and reads its keys. Absent (no
//               connection could be made) or ended, the watchdog's cover grabs the keyboard
//               as well, and the hand-overs below carry it.
// While the program runs, the watchdog writes kPing every kPingPeriod and the program
// answers kAnswer from its event loop: a program that has not answered for kHangLimit (a
// busy moment on a loaded machine is far shorter) is hung, stopped or deadlocked; the watchdog
// covers, kills it with SIGKILL and starts it again.
// A grab connection the program makes anew while locked (the one before ended: the server reset,
// a key that kills the grabbing client) comes to the watchdog as one kGrabConnection byte on the
// socket with the new connection's descriptor attached (SCM_RIGHTS): the watchdog drops its copy
// of the ended one and keeps the new one as kGrabFd, so a crash from then on still leaves the
// keyboard held.
// The program's lock cover carries kCoverProperty (CARDINAL/32, its process id), by which
// the watchdog knows the cover of the instance it started, and makes sure, under its server
// grab, that the window it was named still is the dead program's before it ends that X client
// (through kDisplayFd the server still counts it alive). That instance starts with
// kStartLockedVariable set to "1": it locks the screen whatever the settings say. The
// watchdog's own cover carries kWatchdogProperty (the watchdog's process id). An instance whose
// grab is refused while the cover of the watchdog that started it (its parent) is up takes
// the grabs from it in one server grab: it ends that cover's X client (the watchdog's
// connection), grabs (the pointer, and the keyboard without a grab connection) on its own cover and
// puts kHeldProperty (its process id) there before the server runs any other client. The watchdog,
// its connection gone, finds the mark on a new one and ends; it never lets go on a grab that may be
// another client's. Should no mark come for a few seconds the watchdog lets its grabs go for
// moments; the instance watches the cover's focus events, whose NotifyUngrab says so, and grabs at
// once.
// Any client may write any property: a window marked as an instance's cover is taken for it only
// when the X server says that instance's client made it (X-Resource's client ids). The watchdog
// never waits on the X server without a limit, lets go of kDisplayFd when the server does not
// answer once the program is dead (it may have died inside a server grab), and reconnects only to
// the X server that the program's connection reached: when that one is gone, it ends.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstddef>

namespace varnok::watchdog {

inline constexpr int kSocketFd = 3;
inline constexpr int kDisplayFd = 4;
inline constexpr int kGrabFd = 5;
inline constexpr char kUnlocked = 'U';
inline constexpr char kPing = 'P';
inline constexpr char kAnswer = 'A';
inline constexpr char kGrabConnection = 'G';
inline constexpr std::chrono::seconds kPingPeriod{1};
inline constexpr std::chrono::seconds kHangLimit{10};
inline constexpr char kCoverProperty[] = "_VARNOK_LOCK_COVER";
inline constexpr char kHeldProperty[] = "_VARNOK_LOCK_HELD";
inline constexpr char kWatchdogProperty[] = "_VARNOK_WATCHDOG_COVER";
inline constexpr char kStartLockedVariable[] = "VARNOK_START_LOCKED";
inline constexpr char kKeyboardHeldVariable[] = "VARNOK_KEYBOARD_HELD";

// One message on the socket with room for one descriptor passed along (SCM_RIGHTS), for
// sendmsg and recvmsg: `header` points into the object, which therefore stays where it is made.
struct DescriptorMessage {
  DescriptorMessage(void* buffer, std::size_t size) : data{buffer, size} {
    header.msg_iov = &data;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
  }
  DescriptorMessage(const DescriptorMessage&) = delete;
  DescriptorMessage& operator=(const DescriptorMessage&) = delete;

  iovec data;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr header{};
};

}  // namespace varnok::watchdog
