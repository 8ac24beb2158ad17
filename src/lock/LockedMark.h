// The lock outlives a death of the program: a mark is kept in the user's state folder from the
// lock to the unlock, and a start that finds it locks at once. So a program killed together
// with its crash watchdog (neither left to start the other) starts locked when it is started
// again, by the user service or by hand.
//
// A mark that is wrong (left by a power cut, written by another program of the user) can only
// lock: the key and the password open the lock as always, and the unlock removes it.
#pragma once

#include "platform/EventLog.h"
#include "platform/KeptState.h"

namespace varnok::lock {

// At the lock; a mark that cannot be kept is logged (the crash watchdog still restarts locked).
void KeepLockedMark(platform::KeptState& kept, platform::EventLog& log);
// At the unlock; a mark that cannot be removed is logged (the next start would lock).
void DropLockedMark(platform::KeptState& kept, platform::EventLog& log);
// A start finds the mark of a lock that never ended.
bool LockedMarkKept(platform::KeptState& kept);

}  // namespace varnok::lock
