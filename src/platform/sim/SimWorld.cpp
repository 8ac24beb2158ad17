#include "platform/sim/SimWorld.h"

#include <algorithm>

#include "platform/sim/SimInstance.h"

namespace varnok::sim {

void SimWorld::Advance(int64_t ms) {
  const int64_t end = now + ms;
  for (;;) {
    SimTimer* next = nullptr;
    for (SimTimer* t : timers)
      if (t->Enabled() && !t->instance.ended && t->due <= end && (!next || t->due < next->due))
        next = t;
    if (!next) break;
    now = next->due;
    next->Fire();
  }
  now = end;
}

SimTimer::SimTimer(SimWorld& world, SimInstance& inst, std::string name, int intervalMs,
                   std::function<void()> onTick)
    : instance(inst),
      world_(world),
      name_(std::move(name)),
      intervalMs_(intervalMs < 1 ? 1 : intervalMs),
      onTick_(std::move(onTick)) {
  world_.timers.push_back(this);
}

SimTimer::~SimTimer() {
  std::erase(world_.timers, this);
}

void SimTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled) due = world_.now + intervalMs_;
  instance.Line("timer " + name_ + (enabled ? " on" : " off"));
}

void SimTimer::Fire() {
  due += intervalMs_;
  onTick_();  // may destroy this timer: touch nothing after
}

}  // namespace varnok::sim
