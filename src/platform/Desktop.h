// The desktop the program runs on: message boxes, the screen, timers and the event loop.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/Forms.h"

namespace varnok::platform {

// Message box styles, the platform's numbers.
inline constexpr int MB_OK = 0;
inline constexpr int MB_ICONERROR = 16;
inline constexpr int MB_ICONQUESTION = 32;
inline constexpr int MB_ICONWARNING = 48;
inline constexpr int MB_ICONINFORMATION = 64;

// A timer of a form. Ticks arrive on the user-interface thread while enabled.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Enabled() const = 0;
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // A modal box with one OK button; returns when dismissed. Events keep running
  // while it is open. `owner` is null for an application box.
  virtual void MessageBox(const Form* owner, std::string_view text, std::string_view caption,
                          int style) = 0;
  // Lets pending events run, then returns.
  virtual void DoEvents() = 0;

  // The primary screen in twips, and the twips in one pixel.
  virtual int ScreenWidth() const = 0;
  virtual int ScreenHeight() const = 0;
  virtual int TwipsPerPixelX() const = 0;
  virtual int TwipsPerPixelY() const = 0;

  // `name` is "FORM.TIMER", e.g. "frmLock.checkTask". Created disabled.
  virtual std::unique_ptr<Timer> CreateTimer(std::string_view name, int intervalMs,
                                             std::function<void()> onTick) = 0;
};

}  // namespace varnok::platform
