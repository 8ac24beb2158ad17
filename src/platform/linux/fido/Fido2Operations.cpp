#include "platform/linux/fido/Fido2Operations.h"

#include <fido.h>
#include <fido/es256.h>
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "platform/linux/fido/SecurityKeyNode.h"

namespace varnok::platform {

namespace {

using Clock = std::chrono::steady_clock;

struct CloseDevice {
  void operator()(fido_dev_t* dev) const {
    fido_dev_close(dev);
    fido_dev_free(&dev);
  }
};
using FidoDevicePtr = std::unique_ptr<fido_dev_t, CloseDevice>;
struct FreeAssert {
  void operator()(fido_assert_t* a) const { fido_assert_free(&a); }
};
struct FreeCred {
  void operator()(fido_cred_t* c) const { fido_cred_free(&c); }
};
struct FreeKey {
  void operator()(es256_pk_t* k) const { es256_pk_free(&k); }
};

// 32 bytes no one could have known before: the challenge an answer must sign.
bool FreshRandom(std::array<unsigned char, 32>& bytes) {
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

std::string Why(const std::string& what, int r) {
  return what + ": " + fido_strerr(r);
}

// A key's node follows its USB device's uevent, which asks for the proof: the driver makes it
// and udev's rules mark it a security key a few to some tens of ms later. Nodes are looked
// for every few ms for up to a third of the proof's time, so that a device with no key under
// it is said to be one before the time is over; a node that was there before (another device
// with the same IDs) does not end the looking.
constexpr auto kNodeLookEvery = std::chrono::milliseconds(5);
constexpr int kNodeWaitShare = 3;

void InitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { fido_init(0); });
}

// What is left until `deadline`, as libfido2's time limits take it: at least 1 ms, since
// -1 would wait for ever.
int MsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 1, INT32_MAX));
}

// libfido2 opens a device (INIT, then getInfo) within the time limit set before the open;
// without one it would wait for a node that never answers until it is pulled out.
FidoDevicePtr OpenWithin(const std::string& node, Clock::time_point deadline,
                         const Fido2Operations::Prepare& prepare, int& error) {
  FidoDevicePtr dev(fido_dev_new());
  if (!dev) {
    error = FIDO_ERR_INTERNAL;
    return nullptr;
  }
  if (prepare) prepare(dev.get());
  fido_dev_set_timeout(dev.get(), MsLeft(deadline));
  error = fido_dev_open(dev.get(), node.c_str());
  if (error != FIDO_OK) return nullptr;
  return dev;
}

// An assertion without a touch over a fresh challenge from the open key, within its time.
ProofResult Assert(fido_dev_t* dev, const Credential& credential) {
  std::array<unsigned char, 32> challenge{};
  if (!FreshRandom(challenge)) return {ProofOutcome::Failed, "no random challenge"};
  const std::unique_ptr<fido_assert_t, FreeAssert> assertion(fido_assert_new());
  if (!assertion || fido_assert_set_rp(assertion.get(), kRelyingParty) != FIDO_OK ||
      fido_assert_set_clientdata_hash(assertion.get(), challenge.data(), challenge.size()) !=
          FIDO_OK ||
      fido_assert_allow_cred(assertion.get(), credential.id.data(), credential.id.size()) !=
          FIDO_OK ||
      fido_assert_set_up(assertion.get(), FIDO_OPT_FALSE) != FIDO_OK)
    return {ProofOutcome::Failed, "the assertion could not be set up"};

  const int r = fido_dev_get_assert(dev, assertion.get(), nullptr);
  if (r == FIDO_ERR_NO_CREDENTIALS) return {ProofOutcome::NoCredential, {}};
  if (r == FIDO_ERR_RX) return {ProofOutcome::TimedOut, {}};
  if (r != FIDO_OK) return {ProofOutcome::Failed, Why("getAssertion", r)};
  if (fido_assert_count(assertion.get()) != 1) return {ProofOutcome::Failed, "not one assertion"};
  // An answer for another credential proves nothing about ours.
  if (fido_assert_id_len(assertion.get(), 0) != credential.id.size() ||
      std::memcmp(fido_assert_id_ptr(assertion.get(), 0), credential.id.data(),
                  credential.id.size()) != 0)
    return {ProofOutcome::NoCredential, "it answered for another credential"};

  const std::unique_ptr<es256_pk_t, FreeKey> key(es256_pk_new());
  if (!key || es256_pk_from_ptr(key.get(), credential.publicKey.data(),
                                credential.publicKey.size()) != FIDO_OK)
    return {ProofOutcome::Failed, "the stored public key is not a P-256 point"};
  // Checks the relying party's hash in the answer and the signature over it and the challenge.
  if (const int v = fido_assert_verify(assertion.get(), 0, COSE_ES256, key.get()); v != FIDO_OK)
    return {ProofOutcome::BadSignature, fido_strerr(v)};
  return {ProofOutcome::Proven, {}, fido_assert_sigcount(assertion.get(), 0)};
}

constexpr const char* kOnlyU2f = "it speaks only U2F, or gives no FIDO2 information";

// The proof through one node: the key under that very device.
ProofResult ProveNode(const std::string& node, const Credential& credential,
                      Clock::time_point deadline, const Fido2Operations::Prepare& prepare) {
  int r = FIDO_OK;
  const FidoDevicePtr dev = OpenWithin(node, deadline, prepare, r);
  if (!dev) return {r == FIDO_ERR_RX ? ProofOutcome::TimedOut : ProofOutcome::Failed, Why(node, r)};
  // libfido2 would ask such a key through U2F, which answers nothing without a touch.
  if (!fido_dev_is_fido2(dev.get())) return {ProofOutcome::Failed, kOnlyU2f};
  fido_dev_set_timeout(dev.get(), MsLeft(deadline));
  return Assert(dev.get(), credential);
}

// Among answers that prove nothing, the one that says the most about why.
int Weight(ProofOutcome outcome) {
  switch (outcome) {
    case ProofOutcome::Proven:
      return 5;
    case ProofOutcome::BadSignature:
      return 4;
    case ProofOutcome::Failed:
      return 3;
    case ProofOutcome::TimedOut:
      return 2;
    case ProofOutcome::NoCredential:
      return 1;
    case ProofOutcome::NoKey:
      break;
  }
  return 0;
}

// The answers of the keys under every device with the ID, each asked on a thread of its own:
// the first proof is the answer at once; without one, the answer that says the most once
// each key asked has answered or its time is over.
struct Answers {
  std::mutex mutex;
  std::condition_variable changed;
  size_t pending = 0;
  std::optional<ProofResult> best;

  void Asked() {
    std::lock_guard lock(mutex);
    ++pending;
  }
  void Post(ProofResult r) {
    std::lock_guard lock(mutex);
    if (!best || Weight(r.outcome) > Weight(best->outcome)) best = std::move(r);
    --pending;
    changed.notify_all();
  }
  // The answer once there is a proof, or, when no more keys are to be asked, once every key
  // asked has answered; nullopt when `until` comes first.
  std::optional<ProofResult> Await(bool moreToAsk, Clock::time_point until) {
    std::unique_lock lock(mutex);
    const auto settled = [&] {
      return (best && best->outcome == ProofOutcome::Proven) || (!moreToAsk && pending == 0);
    };
    if (!changed.wait_until(lock, until, settled)) return std::nullopt;
    return best ? *best : ProofResult{ProofOutcome::NoKey, {}};
  }
};

}  // namespace

Fido2Operations::Fido2Operations(FindNodes findNodes, Prepare prepare)
    : findNodes_(findNodes ? std::move(findNodes) : FindNodes(FindSecurityKeyNodes)),
      prepare_(std::move(prepare)) {
  InitOnce();
}

bool Fido2Operations::IsSecurityKey(const std::string& deviceId) {
  return !findNodes_(deviceId).empty();
}

ProofResult Fido2Operations::Prove(const std::string& deviceId, const Credential& credential,
                                   int timeoutMs) {
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::milliseconds(timeoutMs);
  const auto lookUntil = start + std::chrono::milliseconds(timeoutMs / kNodeWaitShare);
  // Another device announcing the same IDs, left plugged in, must not stand in the way of
  // the key: each device's own key is asked as soon as its node shows.
  const auto answers = std::make_shared<Answers>();
  std::set<std::string> asked;
  for (bool first = true;; first = false) {
    const bool looking = Clock::now() < lookUntil;
    if (looking || first)
      for (const std::string& node : findNodes_(deviceId)) {
        if (!asked.insert(node).second) continue;
        answers->Asked();
        std::thread([answers, node, credential, deadline, prepare = prepare_] {
          answers->Post(ProveNode(node, credential, deadline, prepare));
        }).detach();
      }
    // Each key asked answers by the deadline: the wait after the looking is only a ceiling.
    const auto until = looking ? std::min(lookUntil, Clock::now() + kNodeLookEvery)
                               : Clock::now() + std::chrono::seconds(1);
    if (auto answer = answers->Await(looking, until)) return *answer;
  }
}

BindResult Fido2Operations::MakeCredential(const std::string& deviceId, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  const auto nodes = findNodes_(deviceId);
  if (nodes.empty()) return {BindOutcome::NotSecurityKey, {}, {}};
  // A key answers INIT and getInfo at once, with no touch: one that does not within a
  // proof's time is not waited on for the whole time to touch it.
  const auto openBy = std::min(deadline, Clock::now() + std::chrono::milliseconds(kProofTimeoutMs));
  int r = FIDO_OK;
  const FidoDevicePtr dev = OpenWithin(nodes.front(), openBy, prepare_, r);
  if (!dev) return {BindOutcome::Refused, {}, Why(nodes.front(), r)};
  // Its credential could never prove itself without a touch.
  if (!fido_dev_is_fido2(dev.get())) return {BindOutcome::NotFido2, {}, kOnlyU2f};
  fido_dev_set_timeout(dev.get(), MsLeft(deadline));

  std::array<unsigned char, 32> challenge{}, user{};
  if (!FreshRandom(challenge) || !FreshRandom(user))
    return {BindOutcome::Refused, {}, "no random challenge"};
  const std::unique_ptr<fido_cred_t, FreeCred> cred(fido_cred_new());
  if (!cred || fido_cred_set_type(cred.get(), COSE_ES256) != FIDO_OK ||
      fido_cred_set_clientdata_hash(cred.get(), challenge.data(), challenge.size()) != FIDO_OK ||
      fido_cred_set_rp(cred.get(), kRelyingParty, "Varnok") != FIDO_OK ||
      fido_cred_set_user(cred.get(), user.data(), 16, "varnok", nullptr, nullptr) != FIDO_OK ||
      fido_cred_set_rk(cred.get(), FIDO_OPT_OMIT) != FIDO_OK)
    return {BindOutcome::Refused, {}, "the credential could not be set up"};

  r = fido_dev_make_cred(dev.get(), cred.get(), nullptr);
  if (r == FIDO_ERR_ACTION_TIMEOUT || r == FIDO_ERR_USER_ACTION_TIMEOUT || r == FIDO_ERR_RX)
    return {BindOutcome::TouchTimedOut, {}, {}};
  if (r != FIDO_OK) return {BindOutcome::Refused, {}, Why("makeCredential", r)};
  // The attestation's signature over what the key made, where the key gives one; a key that
  // gives none ("none") is taken at its word, the credential's form checked below.
  const std::string format = fido_cred_fmt(cred.get()) ? fido_cred_fmt(cred.get()) : "";
  if (fido_cred_x5c_len(cred.get()) > 0)
    r = fido_cred_verify(cred.get());
  else if (format == "packed")
    r = fido_cred_verify_self(cred.get());
  else if (format != "none")
    return {BindOutcome::Unproven, {}, "an attestation '" + format + "' with no certificate"};
  if (r != FIDO_OK) return {BindOutcome::Unproven, {}, Why("the attestation", r)};
  // libfido2 gives the ES256 point as x and y; the stored form is the uncompressed one.
  const size_t pointLen = fido_cred_pubkey_len(cred.get());
  if (fido_cred_type(cred.get()) != COSE_ES256 || pointLen != 64 ||
      fido_cred_id_len(cred.get()) == 0)
    return {BindOutcome::Unproven, {}, "the key made no ES256 credential"};
  BindResult result{BindOutcome::Done, {}, {}};
  const unsigned char* id = fido_cred_id_ptr(cred.get());
  result.credential.id.assign(id, id + fido_cred_id_len(cred.get()));
  const unsigned char* point = fido_cred_pubkey_ptr(cred.get());
  result.credential.publicKey.push_back(0x04);
  result.credential.publicKey.insert(result.credential.publicKey.end(), point, point + pointLen);

  // Proven once, as the lock will ask, so that no binding is stored that cannot prove itself.
  fido_dev_set_timeout(
      dev.get(),
      MsLeft(std::min(deadline, Clock::now() + std::chrono::milliseconds(kProofTimeoutMs))));
  const ProofResult first = Assert(dev.get(), result.credential);
  if (first.outcome != ProofOutcome::Proven)
    return {BindOutcome::Unproven,
            {},
            "its first proof without a touch failed" +
                (first.detail.empty() ? std::string() : ": " + first.detail)};
  result.credential.signCount = first.signCount;
  return result;
}

}  // namespace varnok::platform
