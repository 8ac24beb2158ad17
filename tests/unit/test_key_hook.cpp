/*
 * Tests lock::KeyHook's keyboard filter. KeyHookProc returns 1 to swallow a key event and 0 to
 * pass it on. It takes Alt from the event's LLKHF_ALTDOWN flag and Ctrl from the desktop's
 * GetKeyState at call time. It records each filtered event in KeyHookInfo. Each case runs against
 * all four key messages, so a key is judged the same on press and on release.
 */
#include <gtest/gtest.h>

#include <map>

#include "lock/KeyHook.h"
#include "platform/Keys.h"
#include "platform/Messages.h"
#include "support/NullDesktop.h"

using namespace varnok;
using platform::KBDLLHOOKSTRUCT;

namespace {

// A desktop with only the key state: what the filter calls.
class KeyStateDesktop : public fakes::NullDesktop {
 public:
  bool ctrlDown = false;
  int16_t GetKeyState(int vk) override {
    // The high bit (0x8000) marks a key as held. Only VK_CONTROL ever reports held, and only while
    // ctrlDown is set.
    return vk == int(platform::VK_CONTROL) && ctrlDown ? static_cast<int16_t>(0x8000) : 0;
  }
};

constexpr uint32_t ALT = platform::LLKHF_ALTDOWN;

}  // namespace

TEST(KeyHookProc, SwallowsTheSwitchingKeysInBothDirections) {
  struct Case {
    const char* what;
    uint32_t vk;
    uint32_t flags;
    bool ctrl;
    bool blocked;
  } cases[] = {
      {"Alt+Tab", 0x09, ALT, false, true},
      {"Alt+Shift+Tab", 0x09, ALT, false, true},
      {"Alt+Esc", 0x1B, ALT, false, true},
      {"Alt+F4", 0x73, ALT, false, true},
      {"Ctrl+Esc", 0x1B, 0, true, true},
      {"Ctrl+Shift+Esc", 0x1B, 0, true, true},
      {"LWin", 0x5B, 0, false, true},
      {"RWin", 0x5C, 0, false, true},
      {"Ctrl+LWin", 0x5B, 0, true, true},
      {"Apps", 0x5D, 0, false, true},
      {"Sleep", 0x5F, 0, false, true},
      {"code 255", 0xFF, 0, false, true},
      {"Tab", 0x09, 0, false, false},
      {"Esc", 0x1B, 0, false, false},
      {"F4", 0x73, 0, false, false},
      {"Ctrl+Tab", 0x09, 0, true, false},
      {"Ctrl+F4", 0x73, 0, true, false},
      {"Alt itself", 0x12, ALT, false, false},
      {"Ctrl+Alt+Del", 0x2E, ALT, true, false},
      {"Alt+F1", 0x70, ALT, false, false},
      {"A", 0x41, 0, false, false},
  };
  // A new desktop and hook for every message keeps KeyHookInfo from one run out of the next.
  for (const auto& c : cases) {
    for (uintptr_t message : {platform::WM_KEYDOWN, platform::WM_KEYUP, platform::WM_SYSKEYDOWN,
                              platform::WM_SYSKEYUP}) {
      KeyStateDesktop desktop;
      desktop.ctrlDown = c.ctrl;
      lock::KeyHook hook(desktop);
      // The fields are vkCode, scanCode, flags, time and extra info. Only vkCode and flags vary
      // between cases.
      const KBDLLHOOKSTRUCT event{c.vk, 0, c.flags, 0, 0};
      const intptr_t result = hook.KeyHookProc(platform::HC_ACTION, message, &event);
      EXPECT_EQ(result, c.blocked ? 1 : 0) << c.what << " message " << message;
      // The event is recorded whether it was swallowed or passed.
      EXPECT_EQ(hook.KeyHookInfo.vkCode, c.vk) << c.what;
    }
  }
}

TEST(KeyHookProc, PassesWhatItDoesNotFilter) {
  KeyStateDesktop desktop;
  lock::KeyHook hook(desktop);
  const KBDLLHOOKSTRUCT win{0x5B, 0, 0, 0, 0};
  // Not an action code, or not a key message: passed on untouched.
  EXPECT_EQ(hook.KeyHookProc(1, platform::WM_KEYDOWN, &win), 0);
  EXPECT_EQ(hook.KeyHookProc(-1, platform::WM_KEYDOWN, &win), 0);
  EXPECT_EQ(hook.KeyHookProc(platform::HC_ACTION, 0x102 /* WM_CHAR */, &win), 0);
  // Events that are passed untouched are not recorded, so KeyHookInfo stays zero.
  EXPECT_EQ(hook.KeyHookInfo.vkCode, 0u);
}

TEST(KeyHookProc, CtrlComesFromTheKeyStateNotTheEvent) {
  KeyStateDesktop desktop;
  lock::KeyHook hook(desktop);
  const KBDLLHOOKSTRUCT esc{0x1B, 0, 0, 0, 0};
  EXPECT_EQ(hook.KeyHookProc(platform::HC_ACTION, platform::WM_KEYDOWN, &esc), 0);
  desktop.ctrlDown = true;
  // The event is the same as before; only the key state changed, and now Esc is swallowed.
  EXPECT_EQ(hook.KeyHookProc(platform::HC_ACTION, platform::WM_KEYDOWN, &esc), 1);
}
