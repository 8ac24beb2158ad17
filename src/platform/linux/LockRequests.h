// Lock requests from outside the program (`varnok --lock`, a compositor's key binding, a
// script): a Unix socket beside the instance lock. The socket's mode is 0600 and each side
// checks the other's user with SO_PEERCRED, so only the same user can ask or answer.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/EventLog.h"
#include "platform/linux/LinuxProcess.h"
#include "platform/linux/usb/FdWatcher.h"

namespace varnok::platform {

// The running instance's side. Each connection of the same user is one request, answered
// with whether the screen is locked once it was carried out; another user's is closed
// unanswered and said in the event log.
class LockRequestListener {
 public:
  // `lock` locks as the lock hot key does and says whether the screen is locked after it.
  // The caller holds the instance lock, so a socket left at `path` is a dead instance's.
  LockRequestListener(const std::string& path, FdWatcher& watcher, std::function<bool()> lock,
                      EventLog& log);
  ~LockRequestListener();
  LockRequestListener(const LockRequestListener&) = delete;
  LockRequestListener& operator=(const LockRequestListener&) = delete;

  bool Listening() const { return watch_ != nullptr; }

 private:
  void AcceptAll();

  std::string path_;
  std::function<bool()> lock_;
  EventLog& log_;
  UniqueFd socket_;
  std::unique_ptr<FdWatcher::Watch> watch_;
};

enum class LockRequestResult { Locked, Refused, NoInstance };

// Asks the instance listening at `path` to lock and waits up to `timeoutMs` for its answer.
// An answer that does not come in time counts as a refusal.
LockRequestResult RequestLock(const std::string& path, int timeoutMs);

}  // namespace varnok::platform
