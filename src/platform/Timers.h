// Timers of the forms.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace varnok::platform {

// A timer of a form. Ticks arrive on the user-interface thread while enabled.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Enabled() const = 0;
};

class Timers {
 public:
  virtual ~Timers() = default;
  // `name` is "FORM.TIMER", e.g. "frmLock.checkTask". Created disabled.
  virtual std::unique_ptr<Timer> CreateTimer(std::string_view name, int intervalMs,
                                             std::function<void()> onTick) = 0;
};

}  // namespace varnok::platform
