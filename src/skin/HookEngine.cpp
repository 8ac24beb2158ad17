/*
 * Hooks windows by swapping each one's procedure for a dispatcher closure that shares a Record
 * with the engine through a shared_ptr. sc_Subclass checks the window and callback, creates the
 * Record, installs the dispatcher and appends the window to windows_. sc_AddMsg and sc_DelMsg then
 * fill the Record's before and after tables, which decide when the dispatcher calls back.
 * sc_UnSubclass only marks the Record for shutdown and drops it from the list; the dispatcher
 * itself restores the previous procedure once no call of it is running. Every failure goes through
 * Report, to the event log and a warning box.
 */
#include "skin/HookEngine.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "skin/Trap.h"

namespace varnok::skin {

namespace {

using platform::WindowHandle;

// Windows' error numbers, for the two failures whose report carries one: the memory of a
// hook, and a window whose procedure could not be replaced.
constexpr int kErrorNotEnoughMemory = 8;
constexpr int kErrorInvalidWindowHandle = 1400;

// Unhooks the window once the shutdown flag is set and no call of the previous procedure
// is still running, and lets go of the callback with it.
void Release(platform::OwnWindows& windows, HookEngine::Record& r) {
  // Guards against a second release; after the first, the dispatcher only passes messages on.
  if (r.released) return;
  windows.SetWindowLong(r.window, platform::GWL_WNDPROC, r.previous);
  r.released = true;
  r.callback = nullptr;
}

platform::WindowProc Dispatcher(platform::OwnWindows& windows,
                                std::shared_ptr<HookEngine::Record> record) {
  // The closure holds its own shared_ptr, so the Record lives on after the engine drops it from
  // windows_, for as long as the closure exists.
  return [&windows, record](WindowHandle window, uint32_t message, uintptr_t wParam,
                            intptr_t lParam) -> intptr_t {
    HookEngine::Record& r = *record;
    // Another procedure may still chain to an unhooked dispatcher: it only passes on.
    if (r.released) return windows.CallWindowProc(r.previous, window, message, wParam, lParam);
    bool handled = false;
    intptr_t result = 0;
    // A copy: the callback may unhook the window, and a nested message may release the
    // record, while it runs.
    if (r.before.Matches(message) && r.callback) {
      const HookCallback callback = r.callback;
      callback(true, handled, result, window, message, wParam, lParam, r.userValue);
    }
    if (!handled) {
      // nesting counts calls of the previous procedure now on the stack. A message sent from
      // inside one enters this dispatcher again, so a shutdown set meanwhile waits for the
      // outermost call: with nesting 2, the inner return leaves 1 and nothing happens, and the
      // outer return leaves 0 and releases.
      ++r.nesting;
      result = windows.CallWindowProc(r.previous, window, message, wParam, lParam);
      --r.nesting;
      // The outermost return after a shutdown restores the previous procedure and skips the after
      // callback, which Release has just cleared.
      if (r.nesting == 0 && r.shutdown) {
        Release(windows, r);
        return result;
      }
    }
    if (r.after.Matches(message) && r.callback) {
      const HookCallback callback = r.callback;
      callback(false, handled, result, window, message, wParam, lParam, r.userValue);
    }
    return result;
  };
}

// The before table, the after table, or both, as `when` names them.
template <class F>
void ForTables(HookEngine::Record& r, MsgWhen when, F&& f) {
  // MsgWhen's values are bits: BeforeAndAfter, 3, holds Before, 1, and After, 2, so f runs on both
  // tables.
  const auto bits = static_cast<int32_t>(when);
  if (bits & static_cast<int32_t>(MsgWhen::Before)) f(r.before);
  if (bits & static_cast<int32_t>(MsgWhen::After)) f(r.after);
}

}  // namespace

bool MessageTable::Add(int32_t message) {
  // ALL_MESSAGES is stored as the count itself; the entries keep their values but are not read
  // while it holds.
  if (message == ALL_MESSAGES) {
    count_ = ALL_MESSAGES;
    return true;
  }
  // A specific message added after ALL_MESSAGES narrows the table to that one message.
  if (count_ == ALL_MESSAGES) {
    count_ = 1;
    entries_[0] = message;
    return true;
  }
  const auto used = entries_.begin() + count_;
  // A message already present counts as added, so a duplicate never takes two entries.
  if (std::find(entries_.begin(), used, message) != used) return true;
  // A freed entry inside the used range is reused before the count grows: with count 3 and entry 2
  // deleted, the new message goes there and the count stays 3.
  if (auto freed = std::find(entries_.begin(), used, 0); freed != used) {
    *freed = message;
    return true;
  }
  // The count only grows, to MSG_ENTRIES (32) at most; a delete of a single message never shrinks
  // it.
  if (count_ >= MSG_ENTRIES) return false;
  entries_[static_cast<size_t>(count_++)] = message;
  return true;
}

bool MessageTable::Delete(int32_t message) {
  if (message == ALL_MESSAGES) {
    // Resetting the count forgets the entries beyond it without zeroing them.
    count_ = 0;
    return true;
  }
  // The max handles a count of ALL_MESSAGES (-1): the range is then empty and every specific
  // delete fails.
  const auto used = entries_.begin() + std::max(count_, 0);
  auto it = std::find(entries_.begin(), used, message);
  if (it == used) return false;
  *it = 0;
  return true;
}

bool MessageTable::Matches(uint32_t message) const {
  if (count_ == ALL_MESSAGES) return true;
  const auto used = entries_.begin() + count_;
  // A freed entry holds 0 and takes no message.
  return std::any_of(entries_.begin(), used, [message](int32_t entry) {
    // Entries are stored signed; the cast compares them with the unsigned message number bit for
    // bit.
    return entry != 0 && static_cast<uint32_t>(entry) == message;
  });
}

bool HookEngine::sc_Subclass(WindowHandle window, intptr_t userValue, HookCallback callback) {
  constexpr std::string_view routine = "sc_Subclass";
  if (window == 0) {
    Report(routine, "Invalid window handle");
    return false;
  }
  // Only the program's own windows have a procedure the program can read.
  if (own_.GetWindowLong(window, platform::GWL_WNDPROC) == 0) {
    Report(routine, "Window handle belongs to another process");
    return false;
  }
  if (!callback) {
    Report(routine, "Callback method not found");
    return false;
  }
  // From here on, lookups report a window that "isn't subclassed" rather than that subclassing
  // hasn't started.
  if (!windows_) windows_.emplace();
  std::shared_ptr<Record> record;
  try {
    record = std::make_shared<Record>();
  } catch (const std::bad_alloc&) {
    Report(routine, "VirtualAlloc failed, error: " + std::to_string(kErrorNotEnoughMemory));
    return false;
  }
  // A window is hooked at most once; a second sc_Subclass leaves the first hook as it is.
  if (Find(window)) {
    Report(routine, "Window handle is already subclassed");
    return false;
  }
  record->window = window;
  record->callback = std::move(callback);
  record->userValue = userValue;
  // The dispatcher is built around the same record that the engine lists, so table and user value
  // changes made later through the engine reach it.
  const platform::WNDPROC address = own_.AddressOf(Dispatcher(own_, record));
  const platform::WNDPROC previous = own_.SetWindowLong(window, platform::GWL_WNDPROC, address);
  // A previous procedure of 0 means the swap failed; the record is then never listed.
  if (previous == 0) {
    Report(routine, "SetWindowLong failed, error #" + std::to_string(kErrorInvalidWindowHandle));
    return false;
  }
  record->previous = previous;
  windows_->emplace_back(window, std::move(record));
  return true;
}

void HookEngine::sc_UnSubclass(WindowHandle window) {
  if (!windows_) {
    Report("sc_UnSubclass", "Window handle isn't subclassed");
    return;
  }
  Record* r = zMap_hWnd(window);
  if (!r) return;
  // The dispatcher sees shutdown when its next call of the previous procedure returns with nesting
  // 0, and restores that procedure then.
  r->shutdown = true;
  // ALL_MESSAGES sets each count to 0, so Matches fails for every message from now on.
  zDelMsg(ALL_MESSAGES, r->before);
  zDelMsg(ALL_MESSAGES, r->after);
  // With both tables empty the callback is never called again; the owner may go.
  r->callback = nullptr;
  // The record leaves the list but lives on in the dispatcher's closure.
  std::erase_if(*windows_, [window](const Entry& e) { return e.first == window; });
}

void HookEngine::sc_Terminate() {
  if (!windows_) return;
  std::vector<WindowHandle> hooked;
  // The handles are copied first, newest hook first, because sc_UnSubclass erases from windows_,
  // which a direct walk would still be reading.
  for (auto it = windows_->rbegin(); it != windows_->rend(); ++it) hooked.push_back(it->first);
  for (WindowHandle window : hooked) sc_UnSubclass(window);
  // Afterwards the next lookup reports that subclassing hasn't been started.
  windows_.reset();
}

void HookEngine::sc_AddMsg(WindowHandle window, int32_t message, MsgWhen when) {
  Named(procedures::sc_AddMsg, [&] {
    // zMap_hWnd has already reported an unhooked window, so nothing is added then.
    if (Record* r = zMap_hWnd(window))
      ForTables(*r, when, [&](MessageTable& table) { zAddMsg(message, table); });
  });
}

void HookEngine::sc_DelMsg(WindowHandle window, int32_t message, MsgWhen when) {
  Named(procedures::sc_DelMsg, [&] {
    if (Record* r = zMap_hWnd(window))
      ForTables(*r, when, [&](MessageTable& table) { zDelMsg(message, table); });
  });
}

intptr_t HookEngine::sc_CallOrigWndProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                                        intptr_t lParam) {
  Record* r = zMap_hWnd(window);
  return r ? own_.CallWindowProc(r->previous, window, message, wParam, lParam) : 0;
}

intptr_t HookEngine::UserValue(WindowHandle window) {
  Record* r = zMap_hWnd(window);
  return r ? r->userValue : 0;
}

void HookEngine::SetUserValue(WindowHandle window, intptr_t value) {
  if (Record* r = zMap_hWnd(window)) r->userValue = value;
}

const MessageTable* HookEngine::BeforeTable(WindowHandle window) const {
  const Record* r = Find(window);
  return r ? &r->before : nullptr;
}

const MessageTable* HookEngine::AfterTable(WindowHandle window) const {
  const Record* r = Find(window);
  return r ? &r->after : nullptr;
}

// Backs the public calls; unlike Find, it reports a missing list or window.
HookEngine::Record* HookEngine::zMap_hWnd(WindowHandle window) {
  if (!windows_) {
    Report("zMap_hWnd", "Subclassing hasn't been started");
    return nullptr;
  }
  Record* r = Find(window);
  if (!r) Report("zMap_hWnd", "Window handle isn't subclassed");
  return r;
}

// A linear search in hook order. It returns a mutable pointer from a const method because the
// records sit behind shared_ptr.
HookEngine::Record* HookEngine::Find(WindowHandle window) const {
  if (!windows_) return nullptr;
  for (const Entry& e : *windows_)
    if (e.first == window) return e.second.get();
  return nullptr;
}

void HookEngine::zAddMsg(int32_t message, MessageTable& table) {
  if (!table.Add(message))
    Report("zAddMsg",
           "Message table overflow. Either increase the value of Const MSG_ENTRIES or use "
           "ALL_MESSAGES instead of specific message values");
}

void HookEngine::zDelMsg(int32_t message, MessageTable& table) {
  if (table.Delete(message)) return;
  char hex[16];
  // %X of a 32-bit value takes at most 8 digits, which fits in 16 bytes; message 15, for example,
  // is reported as &HF.
  std::snprintf(hex, sizeof hex, "%X", static_cast<uint32_t>(message));
  Report("zDelMsg", std::string("Message &H") + hex + " not found in table");
}

void HookEngine::Report(std::string_view routine, std::string_view message) {
  // Each report names its routine under the zrForms prefix, as "zrForms.sc_Subclass".
  const std::string where = "zrForms." + std::string(routine);
  log_.LogEvent(where + ": " + std::string(message));
  boxes_.MessageBox(nullptr, std::string(message) + ".", "Error in " + where,
                    platform::MB_ICONWARNING);
}

}  // namespace varnok::skin
