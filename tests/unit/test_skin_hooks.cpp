// The skin control's message hook engine over the window procedures every desktop keeps:
// callbacks around the previous procedure, the handled flag, the tables, deferred
// unhooking and every error report.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/EventLog.h"
#include "platform/WindowProcedures.h"
#include "skin/HookEngine.h"
#include "support/NullDesktop.h"

namespace varnok::skin {
namespace {

using platform::WindowHandle;

// Keeps each window's procedure in a WindowProcedures table; only GWL_WNDPROC is honoured,
// refuseSet makes setting fail with 0, and boxes are recorded as "caption | text | style".
class ProcDesktop : public fakes::NullDesktop {
 public:
  void MessageBox(const platform::Form*, std::string_view text, std::string_view caption,
                  int style) override {
    boxes.push_back(std::string(caption) + " | " + std::string(text) + " | " +
                    std::to_string(style));
  }
  intptr_t GetWindowLong(WindowHandle window, int index) override {
    return index == platform::GWL_WNDPROC ? procs.Get(window) : 0;
  }
  intptr_t SetWindowLong(WindowHandle window, int index, intptr_t value) override {
    if (index != platform::GWL_WNDPROC || refuseSet) return 0;
    return procs.Set(window, value);
  }
  platform::WNDPROC AddressOf(platform::WindowProc proc) override {
    return procs.AddressOf(std::move(proc));
  }
  intptr_t CallWindowProc(platform::WNDPROC proc, WindowHandle window, uint32_t message,
                          uintptr_t wParam, intptr_t lParam) override {
    return procs.Call(proc, window, message, wParam, lParam);
  }

  platform::WindowProcedures procs{*this};
  std::vector<std::string> boxes;
  bool refuseSet = false;
};

struct RecordingLog : platform::EventLog {
  void LogEvent(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

// AddForm takes a FormEvents, and these do nothing.
struct NoEvents : platform::FormEvents {
  void Form_CloseRequest() override {}
};

// Traces print handles in decimal: kWindow as 256 and kSecond as 768.
constexpr WindowHandle kWindow = 0x100;
constexpr WindowHandle kSecond = 0x300;
// Never added to procs, so no procedure can be read or set for it.
constexpr WindowHandle kForeign = 0x200;  // another program's: no procedure to read

class SkinHooks : public ::testing::Test {
 public:
  void SetUp() override {
    for (WindowHandle w : {kWindow, kSecond}) {
      // Each window gets its own base procedure, kept in base so Hooked can tell whether a hook
      // has replaced it.
      desktop.procs.AddForm(w, events);
      // The window's procedure before the control comes: it answers message + 1000.
      base[w] = desktop.procs.AddressOf(
          [this](WindowHandle window, uint32_t message, uintptr_t, intptr_t) -> intptr_t {
            trace.push_back("proc " + std::to_string(window) + " " + std::to_string(message));
            if (onProc) onProc(message);
            return message + 1000;
          });
      desktop.procs.Set(w, base[w]);
    }
  }

  // Records each call; `handle` marks the messages it is given as handled with result 7.
  HookCallback Recorder(std::function<void(bool before, uint32_t message)> also = nullptr,
                        uint32_t handle = 0) {
    // Logs the handled flag and result as the callback finds them, then counts each run in the
    // window's user value.
    return [this, also, handle](bool before, bool& handled, intptr_t& result, WindowHandle window,
                                uint32_t message, uintptr_t, intptr_t, intptr_t& user) {
      trace.push_back(std::string(before ? "before " : "after ") + std::to_string(window) + " " +
                      std::to_string(message) + (handled ? " handled" : "") + " result " +
                      std::to_string(result));
      ++user;
      if (message == handle && before) {
        handled = true;
        result = 7;
      }
      if (also) also(before, message);
    };
  }

  intptr_t Send(uint32_t message, WindowHandle window = kWindow) {
    return desktop.procs.Send(window, message, 0, 0);
  }
  bool Hooked(WindowHandle window = kWindow) { return desktop.procs.Get(window) != base[window]; }
  // Returns the trace so far and empties it, so each check sees only new lines.
  std::vector<std::string> Trace() { return std::exchange(trace, {}); }

  ProcDesktop desktop;
  RecordingLog log;
  NoEvents events;
  HookEngine engine{desktop, desktop, log};
  std::map<WindowHandle, platform::WNDPROC> base;
  std::vector<std::string> trace;
  std::function<void(uint32_t)> onProc;
};

using Lines = std::vector<std::string>;

TEST_F(SkinHooks, CallbacksRunBeforeAndAfterThePreviousProcedure) {
  ASSERT_TRUE(engine.sc_Subclass(kWindow, 0, Recorder()));
  engine.sc_AddMsg(kWindow, 512, MsgWhen::Before);
  engine.sc_AddMsg(kWindow, 6, MsgWhen::After);
  engine.sc_AddMsg(kWindow, 3, MsgWhen::BeforeAndAfter);
  // 512 is seen before only, 6 after only with the base result 1006, 3 on both sides, and 32 is in
  // no table, so it goes straight to the base procedure.
  EXPECT_EQ(Send(512), 1512);
  EXPECT_EQ(Send(6), 1006);
  EXPECT_EQ(Send(3), 1003);
  EXPECT_EQ(Send(32), 1032);
  EXPECT_EQ(Trace(), (Lines{"before 256 512 result 0", "proc 256 512", "proc 256 6",
                            "after 256 6 result 1006", "before 256 3 result 0", "proc 256 3",
                            "after 256 3 result 1003", "proc 256 32"}));
  // Four callback runs: one for 512, one for 6 and two for 3.
  EXPECT_EQ(engine.UserValue(kWindow), 4);
  EXPECT_TRUE(desktop.boxes.empty());
}

TEST_F(SkinHooks, HandledSkipsThePreviousProcedureButNotTheAfterCallback) {
  ASSERT_TRUE(engine.sc_Subclass(kWindow, 0, Recorder(nullptr, 274)));
  engine.sc_AddMsg(kWindow, 274, MsgWhen::BeforeAndAfter);
  // The handled flag skips the base procedure and returns 7, yet the after callback still runs and
  // sees both.
  EXPECT_EQ(Send(274), 7);
  EXPECT_EQ(Trace(), (Lines{"before 256 274 result 0", "after 256 274 handled result 7"}));
}

TEST_F(SkinHooks, AllMessagesTakesEveryMessageUntilASpecificOneIsAdded) {
  ASSERT_TRUE(engine.sc_Subclass(kWindow, 0, Recorder()));
  engine.sc_AddMsg(kWindow, ALL_MESSAGES, MsgWhen::Before);
  Send(1);
  Send(0x7FFF);
  EXPECT_EQ(Trace(), (Lines{"before 256 1 result 0", "proc 256 1", "before 256 32767 result 0",
                            "proc 256 32767"}));
  engine.sc_AddMsg(kWindow, 21, MsgWhen::Before);
  // A specific message replaces ALL_MESSAGES in the table, leaving one entry, so message 1 is no
  // longer called back.
  EXPECT_EQ(engine.BeforeTable(kWindow)->Count(), 1);
  Send(1);
  Send(21);
  EXPECT_EQ(Trace(), (Lines{"proc 256 1", "before 256 21 result 0", "proc 256 21"}));
  engine.sc_AddMsg(kWindow, ALL_MESSAGES, MsgWhen::Before);
  // Deleting ALL_MESSAGES clears the whole table, so 21 is no longer called back either.
  engine.sc_DelMsg(kWindow, ALL_MESSAGES, MsgWhen::Before);
  Send(21);
  EXPECT_EQ(Trace(), (Lines{"proc 256 21"}));
  EXPECT_TRUE(desktop.boxes.empty());
}

TEST_F(SkinHooks, TablesKeepOneEntryPerMessageAndReuseFreedEntries) {
  ASSERT_TRUE(engine.sc_Subclass(kWindow, 0, Recorder()));
  engine.sc_AddMsg(kWindow, 512, MsgWhen::After);
  // Adding the same message twice keeps one entry.
  engine.sc_AddMsg(kWindow, 512, MsgWhen::After);
  EXPECT_EQ(engine.AfterTable(kWindow)->Count(), 1);
  EXPECT_EQ(engine.BeforeTable(kWindow)->Count(), 0);
  // Together with 512 this fills all MSG_ENTRIES entries.
  for (int32_t m = 1001; m < 1001 + MSG_ENTRIES - 1; ++m)
    engine.sc_AddMsg(kWindow, m, MsgWhen::After);
  EXPECT_EQ(engine.AfterTable(kWindow)->Count(), MSG_ENTRIES);
  EXPECT_TRUE(desktop.boxes.empty());

  engine.sc_AddMsg(kWindow, 2000, MsgWhen::After);  // a 33rd
  EXPECT_EQ(
      desktop.boxes,
      (Lines{"Error in zrForms.zAddMsg | Message table overflow. Either increase the value of "
             "Const MSG_ENTRIES or use ALL_MESSAGES instead of specific message values. | 48"}));
  // The overflow is reported in a style-48 box and leaves the table as it was.
  EXPECT_EQ(engine.AfterTable(kWindow)->Count(), MSG_ENTRIES);

  desktop.boxes.clear();
  engine.sc_DelMsg(kWindow, 1005, MsgWhen::After);  // entry 6
  // Entries count from 1: 512 is entry 1, and 1001 to 1005 fill entries 2 to 6, so deleting 1005
  // zeroes entry 6.
  EXPECT_EQ(engine.AfterTable(kWindow)->Entry(6), 0);
  Send(1005);
  engine.sc_AddMsg(kWindow, 2000, MsgWhen::After);
  // The next add reuses the freed entry, so the count stays at MSG_ENTRIES.
  EXPECT_EQ(engine.AfterTable(kWindow)->Entry(6), 2000);
  EXPECT_EQ(engine.AfterTable(kWindow)->Count(), MSG_ENTRIES);
  Send(2000);
  // 1005 now goes straight to the base procedure, and 2000 is called back after with 3000.
  EXPECT_EQ(Trace(), (Lines{"proc 256 1005", "proc 256 2000", "after 256 2000 result 3000"}));
  EXPECT_TRUE(desktop.boxes.empty());
}

TEST_F(SkinHooks, UnhookingFromACallbackWaitsForThePreviousProcedureToReturn) {
  ASSERT_TRUE(engine.sc_Subclass(
      kWindow, 0, Recorder([this](bool, uint32_t) { engine.sc_UnSubclass(kWindow); })));
  engine.sc_AddMsg(kWindow, 512, MsgWhen::BeforeAndAfter);
  // Unhooking from the before callback leaves the hook in place while the base procedure runs; it
  // goes once the message returns, and the after callback is skipped.
  onProc = [this](uint32_t) { EXPECT_TRUE(Hooked()) << "unhooked under the running procedure"; };
  EXPECT_EQ(Send(512), 1512);
  EXPECT_FALSE(Hooked());
  onProc = nullptr;
  Send(512);
  // The message that unhooked still reached the window, but no after callback.
  EXPECT_EQ(Trace(), (Lines{"before 256 512 result 0", "proc 256 512", "proc 256 512"}));
  EXPECT_TRUE(desktop.boxes.empty());
}

TEST_F(SkinHooks, UnhookingTakesEffectAtTheWindowsNextMessage) {
  ASSERT_TRUE(engine.sc_Subclass(kWindow, 0, Recorder()));
  engine.sc_AddMsg(kWindow, ALL_MESSAGES, MsgWhen::BeforeAndAfter);
  engine.sc_UnSubclass(kWindow);
  // Outside any message the hook stays until the window's next message, which bypasses every
  // callback and restores the base procedure.
  EXPECT_TRUE(Hooked());
  EXPECT_EQ(Send(5), 1005);
  EXPECT_FALSE(Hooked());
  EXPECT_EQ(Trace(), (Lines{"proc 256 5"}));
  // The window may be hooked again.
  ASSERT_TRUE(engine.sc_Subclass(kWindow, 0, Recorder()));
  engine.sc_AddMsg(kWindow, 5, MsgWhen::Before);
  Send(5);
  EXPECT_EQ(Trace(), (Lines{"before 256 5 result 0", "proc 256 5"}));
}

TEST_F(SkinHooks, ANestedMessageDoesNotUnhookUnderTheOuterOne) {
  ASSERT_TRUE(engine.sc_Subclass(kWindow, 0, Recorder([this](bool before, uint32_t message) {
                                   if (message == 2 && before) engine.sc_UnSubclass(kWindow);
                                 })));
  engine.sc_AddMsg(kWindow, ALL_MESSAGES, MsgWhen::BeforeAndAfter);
  // The window's procedure, working on message 1, sends it message 2.
  onProc = [this](uint32_t message) {
    if (message != 1) return;
    Send(2);
    EXPECT_TRUE(Hooked()) << "unhooked while message 1 is still in the window's procedure";
  };
  EXPECT_EQ(Send(1), 1001);
  EXPECT_FALSE(Hooked());
  EXPECT_EQ(Trace(),
            (Lines{"before 256 1 result 0", "proc 256 1", "before 256 2 result 0", "proc 256 2"}));
}

TEST_F(SkinHooks, TerminateUnhooksEveryWindowAndTheEngineEndsWithIt) {
  ASSERT_TRUE(engine.sc_Subclass(kWindow, 0, Recorder()));
  ASSERT_TRUE(engine.sc_Subclass(kSecond, 0, Recorder()));
  engine.sc_AddMsg(kWindow, 3, MsgWhen::Before);
  engine.sc_AddMsg(kSecond, 3, MsgWhen::Before);
  // Ending the engine unhooks each window at its next message, with no callbacks.
  engine.sc_Terminate();
  Send(3, kWindow);
  Send(3, kSecond);
  EXPECT_FALSE(Hooked(kWindow));
  EXPECT_FALSE(Hooked(kSecond));
  EXPECT_EQ(Trace(), (Lines{"proc 256 3", "proc 768 3"}));

  {
    // Destroying an engine acts the same way: kWindow's next message restores its base procedure.
    HookEngine shortLived(desktop, desktop, log);
    ASSERT_TRUE(shortLived.sc_Subclass(kWindow, 0, Recorder()));
    shortLived.sc_AddMsg(kWindow, 3, MsgWhen::Before);
  }
  Send(3);
  EXPECT_FALSE(Hooked());
  EXPECT_EQ(Trace(), (Lines{"proc 256 3"}));
  EXPECT_TRUE(desktop.boxes.empty());
}

TEST_F(SkinHooks, UserValueAndTheOriginalProcedure) {
  // The second argument seeds the user value, and one callback run raises it to 41.
  ASSERT_TRUE(engine.sc_Subclass(kWindow, 40, Recorder()));
  engine.sc_AddMsg(kWindow, 9, MsgWhen::Before);
  Send(9);
  EXPECT_EQ(engine.UserValue(kWindow), 41);
  engine.SetUserValue(kWindow, 5);
  EXPECT_EQ(engine.UserValue(kWindow), 5);
  Trace();
  // Straight to the previous procedure, no callback.
  EXPECT_EQ(engine.sc_CallOrigWndProc(kWindow, 9, 0, 0), 1009);
  EXPECT_EQ(Trace(), (Lines{"proc 256 9"}));
  // kSecond was never hooked, so both calls return 0 and each reports a box.
  EXPECT_EQ(engine.sc_CallOrigWndProc(kSecond, 9, 0, 0), 0);
  EXPECT_EQ(engine.UserValue(kSecond), 0);
  EXPECT_EQ(desktop.boxes.size(), 2u);
}

TEST_F(SkinHooks, HookingTwiceFailsAndKeepsTheFirstHook) {
  ASSERT_TRUE(engine.sc_Subclass(kWindow, 0, Recorder()));
  engine.sc_AddMsg(kWindow, 3, MsgWhen::Before);
  // The second hook fails with a box and an event log line, and the first hook keeps working.
  EXPECT_FALSE(engine.sc_Subclass(kWindow, 0, Recorder()));
  EXPECT_EQ(desktop.boxes,
            (Lines{"Error in zrForms.sc_Subclass | Window handle is already subclassed. | 48"}));
  EXPECT_EQ(log.lines, (Lines{"zrForms.sc_Subclass: Window handle is already subclassed"}));
  Send(3);
  EXPECT_EQ(Trace(), (Lines{"before 256 3 result 0", "proc 256 3"}));
}

TEST_F(SkinHooks, EveryFailureIsReportedAndLeavesTheWindowAsItWas) {
  struct Case {
    const char* name;
    std::function<void(HookEngine&, SkinHooks&)> act;
    const char* routine;
    const char* message;
  };
  const Case cases[] = {
      {"no window", [](HookEngine& e, SkinHooks& t) { e.sc_Subclass(0, 0, t.Recorder()); },
       "sc_Subclass", "Invalid window handle"},
      {"another program's window",
       [](HookEngine& e, SkinHooks& t) { e.sc_Subclass(kForeign, 0, t.Recorder()); }, "sc_Subclass",
       "Window handle belongs to another process"},
      {"no callback", [](HookEngine& e, SkinHooks&) { e.sc_Subclass(kWindow, 0, nullptr); },
       "sc_Subclass", "Callback method not found"},
      {"procedure not replaced",
       [](HookEngine& e, SkinHooks& t) {
         t.desktop.refuseSet = true;
         EXPECT_FALSE(e.sc_Subclass(kWindow, 0, t.Recorder()));
         t.desktop.refuseSet = false;
       },
       "sc_Subclass", "SetWindowLong failed, error #1400"},
      {"unhook before any hook", [](HookEngine& e, SkinHooks&) { e.sc_UnSubclass(kWindow); },
       "sc_UnSubclass", "Window handle isn't subclassed"},
      {"unhook after the end",
       [](HookEngine& e, SkinHooks& t) {
         e.sc_Subclass(kSecond, 0, t.Recorder());
         e.sc_Terminate();
         e.sc_UnSubclass(kSecond);
       },
       "sc_UnSubclass", "Window handle isn't subclassed"},
      {"unhook a window not hooked",
       [](HookEngine& e, SkinHooks& t) {
         e.sc_Subclass(kSecond, 0, t.Recorder());
         e.sc_UnSubclass(kWindow);
       },
       "zMap_hWnd", "Window handle isn't subclassed"},
      {"add before any hook",
       [](HookEngine& e, SkinHooks&) { e.sc_AddMsg(kWindow, 3, MsgWhen::Before); }, "zMap_hWnd",
       "Subclassing hasn't been started"},
      {"delete on a window not hooked",
       [](HookEngine& e, SkinHooks& t) {
         e.sc_Subclass(kSecond, 0, t.Recorder());
         e.sc_DelMsg(kWindow, 3, MsgWhen::After);
       },
       "zMap_hWnd", "Window handle isn't subclassed"},
      {"delete a message not in the table",
       [](HookEngine& e, SkinHooks& t) {
         e.sc_Subclass(kSecond, 0, t.Recorder());
         e.sc_AddMsg(kSecond, 0x201, MsgWhen::Before);
         e.sc_DelMsg(kSecond, 0x200, MsgWhen::Before);
       },
       "zDelMsg", "Message &H200 not found in table"},
      {"delete from a table of every message",
       [](HookEngine& e, SkinHooks& t) {
         e.sc_Subclass(kSecond, 0, t.Recorder());
         e.sc_AddMsg(kSecond, ALL_MESSAGES, MsgWhen::After);
         e.sc_DelMsg(kSecond, 0x2A3, MsgWhen::After);
       },
       "zDelMsg", "Message &H2A3 not found in table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    desktop.boxes.clear();
    log.lines.clear();
    {
      // Each case runs on its own engine, which is destroyed at the end of the block.
      HookEngine fresh(desktop, desktop, log);
      c.act(fresh, *this);
    }
    const std::string routine = std::string("zrForms.") + c.routine;
    // Exactly one box, with a period added, and one log line without it; afterwards neither window
    // is hooked.
    EXPECT_EQ(desktop.boxes, (Lines{"Error in " + routine + " | " + c.message + ". | 48"}));
    EXPECT_EQ(log.lines, (Lines{routine + ": " + c.message}));
    EXPECT_FALSE(Hooked(kWindow));
    Send(1, kSecond);  // lets an engine that ended unhook its window
    EXPECT_FALSE(Hooked(kSecond));
  }
}

}  // namespace
}  // namespace varnok::skin
