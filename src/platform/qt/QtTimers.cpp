#include "platform/qt/QtTimers.h"

#include <QTimer>

#include <algorithm>
#include <chrono>

#include "platform/qt/QtForms.h"

namespace varnok::platform {

using Clock = std::chrono::steady_clock;

struct QtTimers::Entry {
  Clock::duration interval;
  Clock::time_point due;
  QTimer* timer = nullptr;  // owned by its QtTimer; null once that is gone
  bool running = false;     // a tick is running: never one inside another, as with Qt's
  std::function<void()> tick;

  bool Enabled() const { return timer && timer->isActive(); }
  bool Overdue(Clock::time_point now) const {
    return Enabled() && !running && now >= due + interval / 4;
  }
  // `restart`: from the input path, so Qt's timer starts its interval anew as well.
  static void Fire(const std::shared_ptr<Entry>& self, bool restart) {
    Entry& e = *self;
    if (e.running) return;
    e.due = Clock::now() + e.interval;
    if (restart) e.timer->start();
    e.running = true;
    // The tick may drop its own timer: `self` keeps the function alive while it runs.
    e.tick();
    e.running = false;
  }
};

namespace {

class QtTimer : public Timer {
 public:
  QtTimer(QtTimers& owner, int intervalMs, std::function<void()> onTick)
      : owner_(owner), entry_(std::make_shared<QtTimers::Entry>()), timer_(new QTimer) {
    entry_->interval = std::chrono::milliseconds(intervalMs);
    entry_->timer = timer_.get();
    entry_->tick = std::move(onTick);
    timer_->setInterval(intervalMs);
    // The connection holds the entry too: a tick that drops this Timer (its form unloads)
    // does not destroy the function that is running.
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(),
                     [entry = entry_] { QtTimers::Entry::Fire(entry, false); });
  }
  ~QtTimer() override {
    timer_->stop();
    entry_->timer = nullptr;
    owner_.Remove(entry_.get());
  }

  // Enabling restarts the interval, as a timer switched on anew does.
  void SetEnabled(bool enabled) override {
    if (enabled) {
      entry_->due = Clock::now() + entry_->interval;
      timer_->start();
    } else {
      timer_->stop();
    }
  }
  bool Enabled() const override { return timer_->isActive(); }

  const std::shared_ptr<QtTimers::Entry>& Shared() const { return entry_; }

 private:
  QtTimers& owner_;
  std::shared_ptr<QtTimers::Entry> entry_;
  std::unique_ptr<QTimer, DeleteLater> timer_;
};

}  // namespace

std::unique_ptr<Timer> QtTimers::Create(int intervalMs, std::function<void()> onTick) {
  auto timer = std::make_unique<QtTimer>(*this, intervalMs, std::move(onTick));
  entries_.push_back(timer->Shared());
  return timer;
}

void QtTimers::Remove(const Entry* entry) {
  std::erase_if(entries_, [entry](const auto& e) { return e.get() == entry; });
}

void QtTimers::RunOverdue() {
  const Clock::time_point now = Clock::now();
  if (std::none_of(entries_.begin(), entries_.end(),
                   [now](const auto& e) { return e->Overdue(now); }))
    return;
  if (catchUp_) catchUp_();
  // A tick may create or drop timers: each one that was overdue runs if it is still there.
  const std::vector<std::shared_ptr<Entry>> due = entries_;
  for (const auto& e : due)
    if (e->Overdue(now)) Entry::Fire(e, true);
}

bool QtTimers::nativeEventFilter(const QByteArray&, void*, qintptr*) {
  RunOverdue();
  return false;
}

}  // namespace varnok::platform
