// The skin control's message hook engine: a dispatcher put in front of a window's procedure
// (SetWindowLong with GWL_WNDPROC) that calls the control back before and/or after the
// window's previous procedure for the messages in its two tables. The callback may mark a
// message handled, and then the previous procedure is skipped. Unhooking is deferred to the
// window's next message, once no call of the previous procedure is still running.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/EventLog.h"
#include "platform/MessageBoxes.h"
#include "platform/OwnWindows.h"

namespace varnok::skin {

// A message number that stands for every message.
inline constexpr int32_t ALL_MESSAGES = -1;
// Specific messages one table holds.
inline constexpr int MSG_ENTRIES = 32;

// When the callback runs for a message: before the previous procedure, after it, or both.
enum class MsgWhen : int32_t { Before = 1, After = 2, BeforeAndAfter = 3 };

// The callback's arguments: before (true when called ahead of the previous procedure), the
// handled flag and the return value (both in/out), the window, the message, wParam, lParam
// and the window's user value (in/out).
using HookCallback = std::function<void(bool before, bool& handled, intptr_t& returnValue,
                                        platform::WindowHandle window, uint32_t message,
                                        uintptr_t wParam, intptr_t lParam, intptr_t& userValue)>;

// One before or after table: a count, then the messages. A count of ALL_MESSAGES takes every
// message. A deleted entry becomes 0 and stays in place until an add reuses it.
class MessageTable {
 public:
  // False when the table is full (the caller reports it).
  bool Add(int32_t message);
  // False when the message is not in the table.
  bool Delete(int32_t message);
  bool Matches(uint32_t message) const;
  int32_t Count() const { return count_; }
  // Entries 1..MSG_ENTRIES, as stored.
  int32_t Entry(int index) const { return entries_.at(static_cast<size_t>(index - 1)); }

 private:
  int32_t count_ = 0;
  std::array<int32_t, MSG_ENTRIES> entries_{};
};

class HookEngine {
 public:
  // `windows` keeps the window procedures and must outlive every window this engine hooks;
  // the boxes and the log take the engine's error reports.
  HookEngine(platform::OwnWindows& windows, platform::MessageBoxes& boxes, platform::EventLog& log)
      : own_(windows), boxes_(boxes), log_(log) {}
  HookEngine(const HookEngine&) = delete;
  HookEngine& operator=(const HookEngine&) = delete;
  // The control's end: no callback runs once the engine is gone.
  ~HookEngine() { sc_Terminate(); }

  bool sc_Subclass(platform::WindowHandle window, intptr_t userValue, HookCallback callback);
  void sc_UnSubclass(platform::WindowHandle window);
  void sc_Terminate();
  // `message` ALL_MESSAGES sets or clears the whole table.
  void sc_AddMsg(platform::WindowHandle window, int32_t message, MsgWhen when);
  void sc_DelMsg(platform::WindowHandle window, int32_t message, MsgWhen when);
  // The previous procedure's result for the message; 0 when the window is not hooked.
  intptr_t sc_CallOrigWndProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                              intptr_t lParam);
  // 0 when the window is not hooked.
  intptr_t UserValue(platform::WindowHandle window);
  void SetUserValue(platform::WindowHandle window, intptr_t value);

  // A window's tables, for inspection; null when the window is not hooked (nothing reported).
  const MessageTable* BeforeTable(platform::WindowHandle window) const;
  const MessageTable* AfterTable(platform::WindowHandle window) const;

  // The state one hooked window shares with its dispatcher. The dispatcher holds it for as
  // long as the desktop keeps the dispatcher's address, so a record unhooked by the engine
  // stays readable until the window's next message restores the previous procedure.
  struct Record {
    int32_t nesting = 0;
    bool shutdown = false;
    bool released = false;
    platform::WindowHandle window = 0;
    platform::WNDPROC previous = 0;
    HookCallback callback;
    MessageTable before, after;
    intptr_t userValue = 0;
  };

 private:
  using Entry = std::pair<platform::WindowHandle, std::shared_ptr<Record>>;

  Record* zMap_hWnd(platform::WindowHandle window);
  void zAddMsg(int32_t message, MessageTable& table);
  void zDelMsg(int32_t message, MessageTable& table);
  Record* Find(platform::WindowHandle window) const;
  void Report(std::string_view routine, std::string_view message);

  platform::OwnWindows& own_;
  platform::MessageBoxes& boxes_;
  platform::EventLog& log_;
  // The hooked windows in the order they were hooked; none until the first hook.
  std::optional<std::vector<Entry>> windows_;
};

}  // namespace varnok::skin
