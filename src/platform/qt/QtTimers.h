// The logic's timers (the lock's guard among them) on Qt's timers, kept ticking under an
// input flood. Qt's X event source handles every event that has arrived before the loop
// turns to its timers, and another client typing without pause keeps events arriving: so
// each X event also looks whether a timer is overdue (one read of the clock) and runs it
// from there. Overdue means a quarter of its interval late, which Qt's own loop never is
// while it turns.
//
// While the loop is starved so, the events it handles may lag behind the X server's by
// the flood's backlog: what is known from events (the focus, the active window) is read
// from the server afresh before each such tick.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>

#include <functional>
#include <memory>
#include <vector>

#include "platform/Timers.h"

namespace varnok::platform {

class QtTimers : public QAbstractNativeEventFilter {
 public:
  QtTimers() = default;
  QtTimers(const QtTimers&) = delete;
  QtTimers& operator=(const QtTimers&) = delete;

  // A timer of `intervalMs`, off until enabled. It may be dropped in its own tick.
  std::unique_ptr<Timer> Create(int intervalMs, std::function<void()> onTick);

  // Runs each timer that is overdue, once.
  void RunOverdue();

  // Called from the input path before the timers that are overdue run.
  void BeforeOverdue(std::function<void()> catchUp) { catchUp_ = std::move(catchUp); }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  // One timer's state, shared by the timer and the ticks that run.
  struct Entry;
  // The timer goes.
  void Remove(const Entry* entry);

 private:
  std::vector<std::shared_ptr<Entry>> entries_;
  std::function<void()> catchUp_;
};

}  // namespace varnok::platform
