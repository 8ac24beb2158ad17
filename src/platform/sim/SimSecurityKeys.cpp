/*
 * Turns the program's requests to a security key into answers scheduled on the shared world. Prove
 * and MakeCredential look up the SimKey the script set for the device, settle the result and its
 * delay at once, and hand both to Answer. Answer queues a SimAnswer and returns a SimKeyRequest.
 * The world delivers the answer when its clock reaches the due time, and destroying the request
 * before then withdraws it.
 */
#include "platform/sim/SimSecurityKeys.h"

#include <algorithm>

#include "platform/sim/SimInstance.h"
#include "platform/sim/Transcript.h"

namespace varnok::sim {

namespace {

// The handle the program holds for a pending answer; only its destructor does anything, and it
// finds the queued answer by its id.
class SimKeyRequest : public platform::KeyRequest {
 public:
  SimKeyRequest(SimInstance& instance, uint64_t id, std::string deviceId)
      : instance_(instance), id_(id), deviceId_(std::move(deviceId)) {}
  // DeliverAnswers removes an answer before running it, so a request released after or inside its
  // answer finds nothing to erase and writes no cancel line.
  ~SimKeyRequest() override {
    // Cancelled before its answer came.
    if (std::erase_if(instance_.world.answers, [this](const SimAnswer& a) { return a.id == id_; }))
      instance_.Line("fido cancel " + Quote(deviceId_));
  }

 private:
  SimInstance& instance_;
  uint64_t id_;
  std::string deviceId_;
};

}  // namespace

const SimKey* SimSecurityKeys::Find(const std::string& deviceId) const {
  auto it = instance_.world.keys.find(deviceId);
  return it == instance_.world.keys.end() ? nullptr : &it->second;
}

bool SimSecurityKeys::IsSecurityKey(const std::string& deviceId) {
  return Find(deviceId) != nullptr;
}

std::unique_ptr<platform::KeyRequest> SimSecurityKeys::Answer(const std::string& deviceId,
                                                              int64_t afterMs,
                                                              std::function<void()> deliver) {
  SimWorld& world = instance_.world;
  // Ids come from the world, so they stay unique across both program instances; the owner pointer
  // lets delivery skip an instance that has ended.
  const uint64_t id = world.nextAnswer++;
  world.answers.push_back(SimAnswer{id, &instance_, world.now + afterMs, std::move(deliver)});
  return std::make_unique<SimKeyRequest>(instance_, id, deviceId);
}

std::unique_ptr<platform::KeyRequest> SimSecurityKeys::Prove(const std::string& deviceId,
                                                             const platform::Credential& credential,
                                                             int timeoutMs, ProofDone done) {
  (void)credential;
  instance_.Line("fido prove " + Quote(deviceId));
  using platform::ProofOutcome;
  const SimKey* key = Find(deviceId);
  // The outcome and counter are settled now and captured by value, so a later `fido` command does
  // not change an answer already on its way; a device with no key answers NoKey after 0 ms, still
  // through the queue.
  platform::ProofResult result{ProofOutcome::NoKey, {}};
  int64_t after = 0;
  if (key) {
    after = key->delayMs;
    switch (key->proof) {
      case SimKey::Proof::Proves:
        result.outcome = ProofOutcome::Proven;
        result.signCount = key->signCount;
        break;
      case SimKey::Proof::BadSignature:
        result.outcome = ProofOutcome::BadSignature;
        break;
      case SimKey::Proof::NoCredential:
        result.outcome = ProofOutcome::NoCredential;
        break;
    }
    // For example, a delay of 3000 ms against a 2000 ms time-out answers TimedOut at 2000 ms.
    if (after > timeoutMs) {
      after = timeoutMs;
      result.outcome = ProofOutcome::TimedOut;
    }
  }
  return Answer(deviceId, after, [done, result] { done(result); });
}

std::unique_ptr<platform::KeyRequest> SimSecurityKeys::MakeCredential(const std::string& deviceId,
                                                                      int timeoutMs,
                                                                      BindDone done) {
  instance_.Line("fido make-credential " + Quote(deviceId));
  using platform::BindOutcome;
  const SimKey* key = Find(deviceId);
  // Every outcome goes through Answer, so none is delivered inside this call.
  platform::BindResult result{BindOutcome::NotSecurityKey, {}, {}};
  int64_t after = 0;
  if (key) {
    after = key->delayMs;
    switch (key->touch) {
      case SimKey::Touch::Touched: {
        if (after > timeoutMs) {
          result.outcome = BindOutcome::TouchTimedOut;
          break;
        }
        // A credential of the simulated key: its number, and a point that only looks like one.
        const auto n = static_cast<uint8_t>(instance_.world.nextCredential++);
        result.outcome = BindOutcome::Done;
        result.credential.id = {0x51, 0x4D, n};
        result.credential.publicKey.assign(65, n);
        result.credential.publicKey[0] = 0x04;
        result.credential.signCount = key->signCount;
        break;
      }
      case SimKey::Touch::Refused:
        result.outcome = BindOutcome::Refused;
        break;
      case SimKey::Touch::U2fOnly:
        result.outcome = BindOutcome::NotFido2;
        // A key that speaks only U2F answers at once, whatever its delay.
        after = 0;
        break;
      case SimKey::Touch::Unproven:
        result.outcome = BindOutcome::Unproven;
        result.detail = "its first proof without a touch failed";
        break;
      case SimKey::Touch::Untouched:
        result.outcome = BindOutcome::TouchTimedOut;
        after = timeoutMs;
        break;
    }
    // Caps every answer at the time-out; a Refused or Unproven key slower than the time-out keeps
    // its outcome but answers at timeoutMs.
    after = std::min<int64_t>(after, timeoutMs);
  }
  return Answer(deviceId, after, [done, result] { done(result); });
}

}  // namespace varnok::sim
