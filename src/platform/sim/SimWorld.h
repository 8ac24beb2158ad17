// The simulated desktop shared by every program instance: the clock, the timers, the
// stack of open message boxes and the transcript.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Desktop.h"
#include "platform/sim/Transcript.h"

namespace varnok::sim {

class SimInstance;

// Thrown by the simulated process when the program ends: it unwinds every handler of
// that program, as the end of a process does.
struct ProgramEnded {
  SimInstance* instance;
};

struct SimBox {
  SimInstance* instance;
  bool closed = false;
};

class SimTimer;

class SimWorld {
 public:
  explicit SimWorld(std::ostream& out) : transcript(out) {}

  Transcript transcript;
  int64_t now = 0;  // ms of simulated time
  uintptr_t nextHandle = 1;
  int screenWidthPx = 1024, screenHeightPx = 768, twipsPerPixel = 15;
  std::string exeDir = ".";

  // Open message boxes, innermost last.
  std::vector<SimBox*> boxes;
  // Runs script commands until the box closes (or the script ends).
  std::function<void(SimBox&)> runModal;

  std::vector<SimTimer*> timers;
  // Moves the clock forward, firing every timer that falls due on the way, in order.
  void Advance(int64_t ms);
};

class SimTimer : public platform::Timer {
 public:
  SimTimer(SimWorld& world, SimInstance& instance, std::string name, int intervalMs,
           std::function<void()> onTick);
  ~SimTimer() override;
  void SetEnabled(bool enabled) override;
  bool Enabled() const override { return enabled_; }

  int64_t due = 0;
  void Fire();
  SimInstance& instance;

 private:
  SimWorld& world_;
  std::string name_;
  int intervalMs_;
  std::function<void()> onTick_;
  bool enabled_ = false;
};

}  // namespace varnok::sim
