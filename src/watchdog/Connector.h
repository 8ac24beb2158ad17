// A new connection to the display, waited for with a time limit. xcb_connect waits for the
// server's answer without one, and a server held in another client's server grab answers no new
// client until that grab ends (a program that died inside one, while the watchdog keeps a copy
// of its connection, holds it for good). The connection is made on a thread of its own; one
// that comes late is taken by a later call.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <memory>

namespace varnok::watchdog {

class Connector {
 public:
  Connector() = default;
  ~Connector();
  Connector(const Connector&) = delete;
  Connector& operator=(const Connector&) = delete;

  // The connection to $DISPLAY (maybe one that failed: xcb_connection_has_error), and its
  // screen number; nullptr when the server has not answered within `wait`, and the attempt
  // goes on.
  xcb_connection_t* Take(std::chrono::milliseconds wait, int& screen);
  // An attempt is waiting for the server.
  bool Pending() const { return pending_ != nullptr; }

 private:
  struct Attempt;
  std::shared_ptr<Attempt> pending_;
};

}  // namespace varnok::watchdog
