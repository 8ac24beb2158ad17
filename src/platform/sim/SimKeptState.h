// Kept values of the simulated desktop: in memory for the whole script, so they outlive a
// program that ends and starts again; the system clock is the simulated one, from a fixed
// date.
#pragma once

#include <map>
#include <string>

#include "platform/KeptState.h"
#include "platform/sim/SimWorld.h"

namespace varnok::sim {

class SimKeptState : public platform::KeptState {
 public:
  explicit SimKeptState(SimWorld& world) : world_(world) {}

  std::optional<std::string> Read(std::string_view name) override {
    auto it = world_.kept.find(name);
    if (it == world_.kept.end()) return std::nullopt;
    return it->second;
  }
  bool Write(std::string_view name, std::string_view value) override {
    if (world_.keptReadOnly) return false;
    world_.kept.insert_or_assign(std::string(name), std::string(value));
    return true;
  }
  bool Remove(std::string_view name) override {
    if (world_.keptReadOnly) return false;
    if (auto it = world_.kept.find(name); it != world_.kept.end()) world_.kept.erase(it);
    return true;
  }
  // 2026-01-01 00:00 UTC plus the simulated time.
  int64_t NowUnixMs() override { return 1'767'225'600'000 + world_.now; }

 private:
  SimWorld& world_;
};

}  // namespace varnok::sim
