/*
 * Keeps, drops and checks one mark under a single name in the kept state; a write or removal that
 * fails is only logged, never thrown.
 */
#include "lock/LockedMark.h"

namespace varnok::lock {

namespace {
constexpr const char* kMarkName = "locked";
}

void KeepLockedMark(platform::KeptState& kept, platform::EventLog& log) {
  if (!kept.Write(kMarkName, "1\n"))
    log.LogEvent("lock: the locked state could not be kept; a new start will not lock by itself");
}

void DropLockedMark(platform::KeptState& kept, platform::EventLog& log) {
  if (!kept.Remove(kMarkName))
    log.LogEvent("lock: the locked state could not be removed; the next start locks");
}

bool LockedMarkKept(platform::KeptState& kept) {
  // Only whether the mark can be read counts, so any content found under the name locks.
  return kept.Read(kMarkName).has_value();
}

}  // namespace varnok::lock
