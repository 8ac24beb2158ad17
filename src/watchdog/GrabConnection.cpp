#include "watchdog/GrabConnection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace varnok::watchdog {
namespace {

constexpr size_t kPacket = 32;
constexpr uint8_t kError = 0;
constexpr uint8_t kReply = 1;
// 512 events a read: under a flood of keys the reader's other work runs between two reads.
constexpr size_t kReadSize = 16 * 1024;
static_assert(kReadSize >= GrabConnection::kLargestPacket);

uint32_t Word(const uint8_t* p) {
  uint32_t value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

uint16_t Sequence(const uint8_t* packet) {
  uint16_t value;
  std::memcpy(&value, packet + 2, sizeof value);
  return value;
}

// A reply to the marker request: the root translated onto itself echoes the place asked for.
bool AnswersMarker(const uint8_t* packet, uint32_t marker) {
  uint16_t x, y;
  std::memcpy(&x, packet + 12, sizeof x);
  std::memcpy(&y, packet + 14, sizeof y);
  return Word(packet + 4) == 0 && packet[1] == 1 && (x | uint32_t{y} << 16) == marker;
}

// The size of the packet that starts at `p` (its first 32 bytes there): replies and generic
// events say how many 4-byte units follow those.
size_t PacketLength(const uint8_t* p) {
  const uint8_t type = p[0] & 0x7F;
  return kPacket + (type == kReply || type == XCB_GE_GENERIC ? 4 * size_t{Word(p + 4)} : 0);
}

}  // namespace

size_t GrabConnection::WholePackets(const uint8_t* bytes, size_t size, size_t& need) {
  size_t at = 0;
  need = 0;
  while (size - at >= kPacket) {
    const size_t length = PacketLength(bytes + at);
    if (size - at < length || length > kLargestPacket) {
      need = length;
      return at;
    }
    at += length;
  }
  if (at < size) need = kPacket;
  return at;
}

std::unique_ptr<GrabConnection> GrabConnection::Open(std::string& error) {
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (const int failure = xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    error = "cannot connect to the display (xcb error " + std::to_string(failure) + ")";
    return nullptr;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
  const xcb_window_t root = it.rem > 0 ? it.data->root : xcb_window_t{XCB_WINDOW_NONE};
  // The connection goes on under a descriptor of our own. xcb's state is let go without ending
  // the connection: xcb_disconnect shuts the socket down (for every copy, in every process), so
  // its descriptor number is first given to /dev/null, which takes the shutdown and the close.
  const int xcbFd = xcb_get_file_descriptor(c);
  const int fd = fcntl(xcbFd, F_DUPFD_CLOEXEC, 10);
  const int stand = open("/dev/null", O_RDWR | O_CLOEXEC);
  const bool swapped = fd >= 0 && stand >= 0 && dup3(stand, xcbFd, O_CLOEXEC) == xcbFd;
  if (stand >= 0) close(stand);
  if (!swapped) {
    // Without the swap the connection cannot be kept apart from xcb's: given up.
    error = std::string("cannot keep the connection: ") + std::strerror(errno);
    if (fd >= 0) close(fd);
    xcb_disconnect(c);
    return nullptr;
  }
  xcb_disconnect(c);
  if (root == XCB_WINDOW_NONE) {
    error = "the display has no such screen";
    close(fd);
    return nullptr;
  }
  // xcb made no request on it: the server's count starts here.
  return std::unique_ptr<GrabConnection>(new GrabConnection(fd, root, true));
}

std::unique_ptr<GrabConnection> GrabConnection::Adopt(int fd, xcb_window_t root) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return nullptr;
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return std::unique_ptr<GrabConnection>(new GrabConnection(fd, root, false));
}

GrabConnection::~GrabConnection() {
  close(fd_);
}

bool GrabConnection::CheckEnded() {
  pollfd fd{fd_, POLLRDHUP, 0};
  if (poll(&fd, 1, 0) > 0 && (fd.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0)
    ended_ = true;
  return ended_;
}

bool GrabConnection::Send(const void* bytes, size_t size, int requests) {
  if (ended_) return false;
  // One write a request: a request half written would misalign the stream for good. The
  // server reads requests at once; a full socket is waited for briefly.
  for (int tries = 0; tries < 20; ++tries) {
    const ssize_t n = send(fd_, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n == static_cast<ssize_t>(size)) {
      sent_ += requests;
      return true;
    }
    if (n >= 0 || (errno != EAGAIN && errno != EINTR)) break;
    pollfd out{fd_, POLLOUT, 0};
    poll(&out, 1, 5);
  }
  ended_ = true;
  return false;
}

uint8_t GrabConnection::GrabKeyboard(std::chrono::milliseconds wait) {
  xcb_grab_keyboard_request_t request{};
  request.major_opcode = XCB_GRAB_KEYBOARD;
  request.owner_events = 0;
  request.length = sizeof request / 4;
  request.grab_window = root_;
  request.time = XCB_CURRENT_TIME;
  request.pointer_mode = XCB_GRAB_MODE_ASYNC;
  request.keyboard_mode = XCB_GRAB_MODE_ASYNC;
  if (counted_ || markerSent_) {
    if (!Send(&request, sizeof request)) return kFailed;
  } else {
    // Taken over: an earlier holder's answer may still come. A request whose answer can be
    // told from any other goes first, in the same write; its sequence number gives the count.
    xcb_translate_coordinates_request_t mark{};
    mark.major_opcode = XCB_TRANSLATE_COORDINATES;
    mark.length = sizeof mark / 4;
    mark.src_window = root_;
    mark.dst_window = root_;
    // Another holder's marker would hold another place: its process, and the moment.
    marker_ = static_cast<uint32_t>(getpid()) << 16 ^
              static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    marker_ |= 1;  // never the zeros of another reply
    mark.src_x = static_cast<int16_t>(marker_ & 0xFFFF);
    mark.src_y = static_cast<int16_t>(marker_ >> 16);
    uint8_t both[sizeof mark + sizeof request];
    std::memcpy(both, &mark, sizeof mark);
    std::memcpy(both + sizeof mark, &request, sizeof request);
    sent_ = 0;
    if (!Send(both, sizeof both, 2)) return kFailed;
    markerSent_ = true;
  }
  awaited_ = sent_;
  lastAnswer_ = kNoAnswer;
  const auto until = std::chrono::steady_clock::now() + wait;
  while (awaited_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() < 0) return kNoAnswer;
    pollfd in{fd_, POLLIN, 0};
    if (poll(&in, 1, static_cast<int>(left.count()) + 1) < 0 && errno != EINTR) ended_ = true;
    if (!ReadPackets(nullptr, true)) return kFailed;
  }
  return lastAnswer_;
}

void GrabConnection::UngrabKeyboard() {
  xcb_ungrab_keyboard_request_t request{};
  request.major_opcode = XCB_UNGRAB_KEYBOARD;
  request.length = sizeof request / 4;
  request.time = XCB_CURRENT_TIME;
  Send(&request, sizeof request);
  // An answer still to come is to a grab this ends.
  awaited_.reset();
  held_ = false;
}

bool GrabConnection::Read(const KeyHandler& onKey, int reads) {
  for (const xcb_key_press_event_t& key : std::exchange(kept_, {}))
    if (onKey) onKey(key);
  for (int i = 0; i < reads; ++i) {
    bool more = false;
    if (!ReadPackets(onKey ? &onKey : nullptr, false, &more)) return false;
    if (!more) break;
  }
  return true;
}

bool GrabConnection::ReadPackets(const KeyHandler* onKey, bool keep, bool* more) {
  if (ended_) return false;
  // Never more: every packet it takes fits.
  buffer_.resize(kReadSize);
  // Looked at first, then only the whole packets taken: a process that stops between two
  // reads leaves the next one a stream that starts with a packet.
  const ssize_t seen = recv(fd_, buffer_.data(), buffer_.size(), MSG_PEEK | MSG_DONTWAIT);
  if (seen == 0 || (seen < 0 && errno != EAGAIN && errno != EINTR)) {
    ended_ = true;
    return false;
  }
  if (seen < 0) return true;
  size_t need = 0;
  const size_t whole = WholePackets(buffer_.data(), static_cast<size_t>(seen), need);
  if (whole == 0) {
    if (need > kLargestPacket) {
      Break();
      return false;
    }
    return true;
  }
  const ssize_t got = recv(fd_, buffer_.data(), whole, MSG_DONTWAIT);
  if (got != static_cast<ssize_t>(whole)) {
    // Taken in part after it was all there: cannot happen with a single reader.
    ended_ = true;
    return false;
  }
  for (size_t at = 0; at < whole; at += PacketLength(buffer_.data() + at))
    Dispatch(buffer_.data() + at, onKey, keep);
  if (more) *more = static_cast<size_t>(seen) == buffer_.size();
  return true;
}

void GrabConnection::Break() {
  ended_ = true;
  shutdown(fd_, SHUT_RDWR);
}

void GrabConnection::Dispatch(const uint8_t* packet, const KeyHandler* onKey, bool keep) {
  const uint8_t type = packet[0] & 0x7F;
  switch (type) {
    case kReply:
    case kError: {
      const uint16_t sequence = Sequence(packet);
      if (!counted_) {
        // Until the marker's answer, every reply and error answers an earlier holder.
        if (type != kReply || !AnswersMarker(packet, marker_)) break;
        // The marker was request 1 of the count so far.
        counted_ = true;
        sent_ += sequence - 1;
        if (awaited_) *awaited_ += sequence - 1;
        break;
      }
      if (!awaited_ || sequence != *awaited_) break;
      awaited_.reset();
      lastAnswer_ = type == kReply ? packet[1] : kFailed;
      held_ = lastAnswer_ == XCB_GRAB_STATUS_SUCCESS;
      break;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
      xcb_key_press_event_t key;
      std::memcpy(&key, packet, sizeof key);
      if (onKey && *onKey)
        (*onKey)(key);
      else if (keep)
        kept_.push_back(key);
      break;
    }
    default:
      break;
  }
}

}  // namespace varnok::watchdog
