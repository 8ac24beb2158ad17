// The connection that holds the keyboard while the screen is locked: a connection to the X
// server that owns no resource at all (no window, pixmap, cursor or graphics context), so that
// no other client can end it: XKillClient takes a resource's id and answers BadValue for any
// id of a client that has none. Its one request is the keyboard grab on the root window
// (owner_events off: every key comes here, whatever window has the focus).
//
// It is driven raw on its descriptor, never through xcb's state, so that another process holding
// a copy of the descriptor can carry on where this one stopped: the crash watchdog holds it while
// the program is dead, and the program it starts again adopts it (watchdog/Protocol.h). Every
// request is one write, and packets are read whole (a read takes only the whole packets that
// have arrived), so the stream stays aligned whichever process reads next. Only one process
// reads at a time.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnok::watchdog {

class GrabConnection {
 public:
  // The answer of a grab that has not come within the wait: Read takes it when it comes.
  static constexpr uint8_t kNoAnswer = 0xFE;
  // The grab failed with an error, or could not be asked for: the connection ended.
  static constexpr uint8_t kFailed = 0xFF;

  // A new connection to $DISPLAY's screen (with xcb's authorization), made with nothing on it.
  // Null when the display cannot be reached; `error` says why.
  static std::unique_ptr<GrabConnection> Open(std::string& error);
  // The connection another process made, on the descriptor `fd` it handed over; `root` is the
  // root window to grab on (0 for a holder that never grabs). Taken for close-on-exec.
  static std::unique_ptr<GrabConnection> Adopt(int fd, xcb_window_t root);
  // Closes this process's descriptor only: a copy in another process keeps the connection,
  // and its grab, alive.
  ~GrabConnection();
  GrabConnection(const GrabConnection&) = delete;
  GrabConnection& operator=(const GrabConnection&) = delete;

  int Fd() const { return fd_; }
  xcb_window_t Root() const { return root_; }

  // Asks for the keyboard grab and waits up to `wait` for its answer (key events read meanwhile
  // are kept for Read): the X status (0 when held), kNoAnswer or kFailed. Only the reply or
  // error with this request's sequence number answers it; any other is an earlier request's.
  uint8_t GrabKeyboard(std::chrono::milliseconds wait);
  void UngrabKeyboard();
  // The last grab asked for was answered with success, and the connection lives.
  bool Held() const { return held_ && !ended_; }
  // The grab is known to have ended (its ungrab was seen elsewhere): the next GrabKeyboard asks.
  void ForgetGrab() { held_ = false; }
  bool Ended() const { return ended_; }
  // Looks whether the server has ended the connection, without reading from it (another process
  // may be its reader); true when it has.
  bool CheckEnded();

  using KeyHandler = std::function<void(const xcb_key_press_event_t&)>;
  // Reads the whole packets that have come, without waiting, and gives every key press and
  // release to `onKey` (kept ones first); other events are dropped. A null `onKey` drops keys
  // too. At most `reads` reads of 512 events: a flood leaves the rest for the next call, so the
  // caller's other work (its event loop) goes on. False once the connection has ended, or a
  // packet announces more than kLargestPacket (the connection is ended then).
  bool Read(const KeyHandler& onKey, int reads = 1);

  // The largest packet this connection takes. Every reply, error and event it is sent is 32
  // bytes; a length word announcing more than this is a stream that can no longer be read, and
  // ends the connection.
  static constexpr size_t kLargestPacket = 4096;

  // How many bytes of `bytes` the whole packets at their front take: 32 a packet, and 4 bytes
  // for each unit of length that a reply or a generic event carries beyond them. `need` is the
  // size of the first packet that is not whole yet (0 when there is none); it stops at a packet
  // larger than kLargestPacket, whose announced size `need` is then.
  static size_t WholePackets(const uint8_t* bytes, size_t size, size_t& need);

 private:
  GrabConnection(int fd, xcb_window_t root, bool counted)
      : fd_(fd), root_(root), counted_(counted) {}
  // Writes `requests` requests in one write, and counts them.
  bool Send(const void* bytes, size_t size, int requests = 1);
  // The stream cannot be read on: ended, for every process that holds a copy.
  void Break();
  // One read of what has come; keys go to `onKey`, or are kept when it is null and `keep` is
  // set. `more` says whether the read was full (more may wait).
  bool ReadPackets(const KeyHandler* onKey, bool keep, bool* more = nullptr);
  void Dispatch(const uint8_t* packet, const KeyHandler* onKey, bool keep);

  int fd_;
  xcb_window_t root_;
  bool held_ = false;
  bool ended_ = false;
  // The sequence number of the last request sent. A connection taken over does not know how
  // many requests its earlier holders made: until the answer to its marker request comes, the
  // count starts at that request (0) and is not yet the server's.
  bool counted_;
  bool markerSent_ = false;
  uint32_t marker_ = 0;  // the place its marker request asks the root to echo
  uint16_t sent_ = 0;
  std::optional<uint16_t> awaited_;          // the grab request whose answer has not come
  uint8_t lastAnswer_ = kNoAnswer;           // the answer to the grab last asked for
  std::vector<uint8_t> buffer_;              // what one read takes
  std::vector<xcb_key_press_event_t> kept_;  // keys read while a grab waited for its answer
};

}  // namespace varnok::watchdog
