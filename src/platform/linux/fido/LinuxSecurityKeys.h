// Security keys on Linux: each question to a key runs on a worker thread of its own, and its
// answer, or the end of the time given, wakes the user-interface thread through the event
// loop (an eventfd and a timerfd). A worker that outlives its time is left to finish alone;
// what it says then is dropped.
#pragma once

#include <memory>

#include "platform/SecurityKeys.h"
#include "platform/linux/fido/KeyOperations.h"
#include "platform/linux/usb/FdWatcher.h"

namespace varnok::platform {

class LinuxSecurityKeys : public SecurityKeys {
 public:
  // The watcher must outlive this object and every request it made.
  LinuxSecurityKeys(FdWatcher& watcher, std::shared_ptr<KeyOperations> operations);

  bool IsSecurityKey(const std::string& deviceId) override;
  std::unique_ptr<KeyRequest> Prove(const std::string& deviceId, const Credential& credential,
                                    int timeoutMs, ProofDone done) override;
  std::unique_ptr<KeyRequest> MakeCredential(const std::string& deviceId, int timeoutMs,
                                             BindDone done) override;

 private:
  FdWatcher& watcher_;
  std::shared_ptr<KeyOperations> operations_;
};

}  // namespace varnok::platform
