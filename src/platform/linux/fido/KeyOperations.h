// What is done with a security key, as blocking calls: LinuxSecurityKeys runs the slow ones
// on a thread of their own so that the windows never wait for a key.
#pragma once

#include <string>

#include "platform/SecurityKeys.h"

namespace varnok::platform {

class KeyOperations {
 public:
  virtual ~KeyOperations() = default;
  // Quick (a look at udev); on the user-interface thread.
  virtual bool IsSecurityKey(const std::string& deviceId) = 0;
  // Slow: they speak to the key. On a worker thread; `timeoutMs` bounds the key's answer.
  virtual ProofResult Prove(const std::string& deviceId, const Credential& credential,
                            int timeoutMs) = 0;
  virtual BindResult MakeCredential(const std::string& deviceId, int timeoutMs) = 0;
};

}  // namespace varnok::platform
