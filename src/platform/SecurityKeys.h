// FIDO2 security keys behind registered USB devices: making a credential on a key (binding)
// and asking a bound key to prove that it still holds that credential. Both run in the
// background and answer once, on the user-interface thread, within the time given.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace varnok::platform {

// A credential made on a key: its id, its ES256 public key (the uncompressed point, 65 bytes
// starting with 0x04) and the key's signature counter at its last proof.
struct Credential {
  std::vector<uint8_t> id;
  std::vector<uint8_t> publicKey;
  uint32_t signCount = 0;
};

enum class ProofOutcome {
  Proven,        // a fresh challenge signed with the credential, and the signature verified
  NoKey,         // no security key under that device (no FIDO2 node)
  NoCredential,  // the key does not hold the credential (another key with the same IDs)
  BadSignature,  // an answer whose signature does not verify with the stored public key
  TimedOut,      // no answer within the time given
  Failed,        // the key could not be asked (opened, spoken to); `detail` says why
};

struct ProofResult {
  ProofOutcome outcome;
  std::string detail;  // for the event log
  // Proven: the signature counter the key signed with. Whether it may follow the stored one
  // is the caller's to judge.
  uint32_t signCount = 0;
};

enum class BindOutcome {
  Done,            // `credential` holds the new credential
  TouchTimedOut,   // nobody touched the key in time
  Refused,         // the key refused (the user declined, a PIN it wants, an error of its own)
  NotSecurityKey,  // the device is no FIDO2 security key
  NotFido2,        // a key that speaks only U2F (or gives no FIDO2 information): it could
                   // never prove itself without a touch
  Unproven,        // the credential made did not check out, or could not prove itself once
};

struct BindResult {
  BindOutcome outcome;
  Credential credential;
  std::string detail;  // for the event log
};

// One request under way. Destroying it cancels it: its answer is never delivered.
class KeyRequest {
 public:
  virtual ~KeyRequest() = default;
};

class SecurityKeys {
 public:
  virtual ~SecurityKeys() = default;

  using ProofDone = std::function<void(const ProofResult&)>;
  using BindDone = std::function<void(const BindResult&)>;

  // Whether the USB device with that instance ID, plugged in now, is a FIDO2 security key.
  virtual bool IsSecurityKey(const std::string& deviceId) = 0;
  // Asks the key under each device with that ID plugged in now, each through its own node,
  // for an assertion over a fresh random challenge with `credential`, without a touch, and
  // verifies its signature with the credential's public key: proven when one of them holds
  // the credential, so that another device announcing the same IDs can neither prove it nor
  // stand in the way of the one that does. `done` runs once, at the latest `timeoutMs` after
  // the call, never inside it.
  virtual std::unique_ptr<KeyRequest> Prove(const std::string& deviceId,
                                            const Credential& credential, int timeoutMs,
                                            ProofDone done) = 0;
  // Makes a new credential on the key under the device (the key waits for a touch), checks
  // it, and has the key prove it once without a touch: Done only for a credential a later
  // proof can work with, its counter that of that first proof. `done` runs once, at the
  // latest `timeoutMs` after the call, never inside it.
  virtual std::unique_ptr<KeyRequest> MakeCredential(const std::string& deviceId, int timeoutMs,
                                                     BindDone done) = 0;
};

// A key answers an assertion without a touch in well under a second; one that takes longer
// is not let hold the logon dialog back.
inline constexpr int kProofTimeoutMs = 1500;
// The user's time to touch a key being bound.
inline constexpr int kTouchTimeoutMs = 30000;

}  // namespace varnok::platform
