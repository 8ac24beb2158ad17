// Security keys of the simulated desktop: what the key under each device ID does when the
// program asks it (the script's `fido` command), answered after the key's own delay on the
// simulated clock, or as a time-out when that is later than the time the program gave.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/SecurityKeys.h"

namespace varnok::sim {

class SimInstance;

// What the key under a device does.
struct SimKey {
  enum class Proof { Proves, BadSignature, NoCredential } proof = Proof::Proves;
  int delayMs = 0;         // its answer comes this long after the question
  uint32_t signCount = 0;  // the signature counter its proofs sign with
  // Binding: touched, refused, not touched; a key that speaks only U2F; a credential made
  // that does not check out or cannot prove itself.
  enum class Touch { Touched, Refused, Untouched, U2fOnly, Unproven } touch = Touch::Touched;
};

class SimSecurityKeys : public platform::SecurityKeys {
 public:
  explicit SimSecurityKeys(SimInstance& instance) : instance_(instance) {}

  bool IsSecurityKey(const std::string& deviceId) override;
  std::unique_ptr<platform::KeyRequest> Prove(const std::string& deviceId,
                                              const platform::Credential& credential, int timeoutMs,
                                              ProofDone done) override;
  std::unique_ptr<platform::KeyRequest> MakeCredential(const std::string& deviceId, int timeoutMs,
                                                       BindDone done) override;

 private:
  // Schedules `deliver` on the world's clock and returns the request that cancels it.
  std::unique_ptr<platform::KeyRequest> Answer(const std::string& deviceId, int64_t afterMs,
                                               std::function<void()> deliver);
  const SimKey* Find(const std::string& deviceId) const;

  SimInstance& instance_;
};

}  // namespace varnok::sim
