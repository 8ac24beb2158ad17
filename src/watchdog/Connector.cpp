#include "watchdog/Connector.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace varnok::watchdog {

// Shared by the thread that connects and the watchdog: whoever comes last frees it.
struct Connector::Attempt {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool abandoned = false;
  xcb_connection_t* connection = nullptr;
  int screen = 0;
};

Connector::~Connector() {
  if (!pending_) return;
  const std::lock_guard lock(pending_->mutex);
  // A connection made after the watchdog stopped waiting for it is closed by its thread.
  pending_->abandoned = true;
  if (pending_->finished) xcb_disconnect(pending_->connection);
}

xcb_connection_t* Connector::Take(std::chrono::milliseconds wait, int& screen) {
  if (!pending_) {
    pending_ = std::make_shared<Attempt>();
    std::thread([attempt = pending_] {
      int number = 0;
      xcb_connection_t* c = xcb_connect(nullptr, &number);
      const std::lock_guard lock(attempt->mutex);
      if (attempt->abandoned) {
        xcb_disconnect(c);
        return;
      }
      attempt->connection = c;
      attempt->screen = number;
      attempt->finished = true;
      attempt->done.notify_all();
    }).detach();
  }
  std::unique_lock lock(pending_->mutex);
  if (!pending_->done.wait_for(lock, wait, [this] { return pending_->finished; })) return nullptr;
  xcb_connection_t* c = pending_->connection;
  screen = pending_->screen;
  lock.unlock();
  pending_.reset();
  return c;
}

}  // namespace varnok::watchdog
