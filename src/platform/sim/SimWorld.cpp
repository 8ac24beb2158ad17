/*
 * Runs the shared desktop's clock and event queues. Advance interleaves timer ticks and key
 * answers in due order up to a target time, and dispatches posted messages after each one.
 * DeliverAnswers, DispatchPosted and UsbEvent deliver events in ways that tolerate handlers adding
 * or removing timers, answers, windows and sinks. Timers register with the world when constructed
 * and leave it when destroyed.
 */
#include "platform/sim/SimWorld.h"

#include <algorithm>

#include "platform/Messages.h"
#include "platform/sim/SimForm.h"
#include "platform/sim/SimInstance.h"

namespace varnok::sim {

void SimWorld::Advance(int64_t ms) {
  const int64_t end = now + ms;
  for (;;) {
    SimTimer* next = nullptr;
    // Rescanned on every pass because a tick may create, destroy or re-enable timers; timers of
    // ended instances never fire.
    for (SimTimer* t : timers)
      if (t->Enabled() && !t->instance.ended && t->due <= end && (!next || t->due < next->due))
        next = t;
    const SimAnswer* answer = nullptr;
    for (const SimAnswer& a : answers)
      if (a.due <= end && (!answer || a.due < answer->due)) answer = &a;
    // An answer due at the same time as a timer goes first.
    if (answer && (!next || answer->due <= next->due)) {
      now = std::max(now, answer->due);
      DeliverAnswers();
      DispatchPosted();
      continue;
    }
    if (!next) break;
    // A tick that sleeps moves the clock on by itself; time never runs backwards.
    now = std::max(now, next->due);
    // Fire moves due on by the interval before the tick, so a 1000 ms timer advanced by 2500 ms
    // from 0 fires at 1000 and at 2000.
    next->Fire();
    DispatchPosted();
  }
  // With nothing due, the clock still lands on the target; a sleeping tick that ran past the
  // target is not wound back.
  now = std::max(now, end);
}

void SimWorld::DeliverAnswers() {
  for (;;) {
    auto it =
        std::min_element(answers.begin(), answers.end(),
                         [](const SimAnswer& a, const SimAnswer& b) { return a.due < b.due; });
    if (it == answers.end() || it->due > now) return;
    // Taken out first: the program releases the request from inside its answer.
    const SimAnswer a = std::move(*it);
    answers.erase(it);
    // An answer of an ended instance is dropped without running.
    if (!a.owner->ended) a.deliver();
  }
}

std::optional<platform::RECT> SimWorld::WorkArea() const {
  // A work area the script set is returned as it stands, possibly nullopt; by default a 1024 by
  // 768 screen gives {0, 0, 1024, 738}.
  if (workArea) return *workArea;
  return platform::RECT{0, 0, screenWidthPx, screenHeightPx - kPanelHeight};
}

void SimWorld::Activate(platform::WindowHandle h) {
  // Erasing first keeps each handle in zorder only once, and the activated window becomes the
  // foreground.
  std::erase(zorder, h);
  zorder.push_back(h);
}

void SimWorld::Deactivate(platform::WindowHandle h) {
  std::erase(zorder, h);
}

void SimWorld::DispatchPosted() {
  while (!posted.empty()) {
    const auto [h, message] = posted.front();
    posted.pop_front();
    auto it = windows.find(h);
    // Only WM_CLOSE is acted on; other messages, and messages to windows that no longer exist, are
    // dropped. Messages posted during dispatch are handled by this same loop.
    if (it == windows.end() || message != platform::WM_CLOSE) continue;
    SimWindow& w = it->second;
    if (w.box) {
      // A closed message box returns as if its OK had been pressed.
      w.box->closed = true;
      Deactivate(h);
    } else if (w.form) {
      // Through the window's procedure, so a procedure that replaced the form's sees it.
      if (!w.owner->ended) w.owner->procedures.Send(h, platform::WM_CLOSE, 0, 0);
    } else {
      Deactivate(h);
      windows.erase(it);
    }
  }
}

const SimHotKey* SimWorld::FindHotKey(uint32_t modifiers, uint32_t virtualKey) const {
  for (const auto& k : hotKeys)
    if (k.modifiers == modifiers && k.virtualKey == virtualKey) return &k;
  return nullptr;
}

void SimWorld::UsbEvent(platform::UsbEventKind kind, const std::string& deviceId) {
  // Only ids are gathered first, and each sink is looked up again before its call, since a handler
  // may add or cancel subscriptions; a sink added meanwhile does not get this event.
  std::vector<uint64_t> targets;
  for (const auto& s : usbSinks)
    if (s.kind == kind) targets.push_back(s.id);
  for (uint64_t id : targets) {
    auto it = std::find_if(usbSinks.begin(), usbSinks.end(),
                           [id](const SimUsbSink& s) { return s.id == id; });
    if (it == usbSinks.end() || it->owner->ended) continue;
    const platform::UsbEvents::Sink sink = it->sink;  // the handler may cancel its own
    sink(deviceId);
  }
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
  // Enabling restarts the interval from now; a repeated call with the same state changes nothing
  // and writes no line.
  if (enabled) due = world_.now + intervalMs_;
  instance.Line("timer " + name_ + (enabled ? " on" : " off"));
}

void SimTimer::Fire() {
  due += intervalMs_;
  const auto tick = onTick_;  // the tick may destroy this timer
  tick();
}

}  // namespace varnok::sim
