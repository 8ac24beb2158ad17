// The desktop through Qt: modal message boxes, the primary screen, timers, event processing.
#pragma once

#include "platform/Desktop.h"

namespace varnok::platform {

class QtDesktop : public Desktop {
 public:
  // VARNOK_TRACE=1: every message box is also written to stderr as a line
  // `msgbox OWNER STYLE "CAPTION" "TEXT"`, for tests that watch the real program.
  QtDesktop();
  void MessageBox(const Form* owner, std::string_view text, std::string_view caption,
                  int style) override;
  void DoEvents() override;
  int ScreenWidth() const override;
  int ScreenHeight() const override;
  int TwipsPerPixelX() const override;
  int TwipsPerPixelY() const override;
  std::unique_ptr<Timer> CreateTimer(std::string_view name, int intervalMs,
                                     std::function<void()> onTick) override;

 private:
  bool trace_ = false;
};

}  // namespace varnok::platform
