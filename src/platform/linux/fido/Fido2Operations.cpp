#include "platform/linux/fido/Fido2Operations.h"

#include <fido.h>
#include <fido/es256.h>
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/linux/fido/SecurityKeyNode.h"

namespace varnok::platform {

namespace {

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

std::string Why(const char* what, int r) {
  return std::string(what) + ": " + fido_strerr(r);
}

// A key's node follows its USB device's uevent, which asks for the proof: the driver makes it
// and udev's rules mark it a security key a few to some tens of ms later. It is looked for
// every few ms for up to a third of the proof's time, so that a device with no key under it
// is said to be one before the time is over.
constexpr auto kNodeLookEvery = std::chrono::milliseconds(5);
constexpr int kNodeWaitShare = 3;

void InitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { fido_init(0); });
}

}  // namespace

Fido2Operations::Fido2Operations(FindNode findNode, Prepare prepare)
    : findNode_(findNode ? std::move(findNode) : FindNode(FindSecurityKeyNode)),
      prepare_(std::move(prepare)) {
  InitOnce();
}

bool Fido2Operations::IsSecurityKey(const std::string& deviceId) {
  return findNode_(deviceId).has_value();
}

std::optional<std::string> Fido2Operations::AwaitNode(const std::string& deviceId, int waitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (auto node = findNode_(deviceId)) return node;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kNodeLookEvery);
  }
}

ProofResult Fido2Operations::Prove(const std::string& deviceId, const Credential& credential,
                                   int timeoutMs) {
  const auto start = std::chrono::steady_clock::now();
  const auto node = AwaitNode(deviceId, timeoutMs / kNodeWaitShare);
  if (!node) return {ProofOutcome::NoKey, {}};
  FidoDevicePtr dev(fido_dev_new());
  if (!dev) return {ProofOutcome::Failed, "out of memory"};
  if (prepare_) prepare_(dev.get());
  if (int r = fido_dev_open(dev.get(), node->c_str()); r != FIDO_OK)
    return {ProofOutcome::Failed, Why(node->c_str(), r)};
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  fido_dev_set_timeout(dev.get(), std::max(1, timeoutMs - static_cast<int>(waited.count())));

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

  const int r = fido_dev_get_assert(dev.get(), assertion.get(), nullptr);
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
  return {ProofOutcome::Proven, {}};
}

BindResult Fido2Operations::MakeCredential(const std::string& deviceId, int timeoutMs) {
  const auto node = findNode_(deviceId);
  if (!node) return {BindOutcome::NotSecurityKey, {}, {}};
  FidoDevicePtr dev(fido_dev_new());
  if (!dev) return {BindOutcome::Refused, {}, "out of memory"};
  if (prepare_) prepare_(dev.get());
  if (int r = fido_dev_open(dev.get(), node->c_str()); r != FIDO_OK)
    return {BindOutcome::Refused, {}, Why(node->c_str(), r)};
  fido_dev_set_timeout(dev.get(), timeoutMs);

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

  const int r = fido_dev_make_cred(dev.get(), cred.get(), nullptr);
  if (r == FIDO_ERR_ACTION_TIMEOUT || r == FIDO_ERR_USER_ACTION_TIMEOUT || r == FIDO_ERR_RX)
    return {BindOutcome::TouchTimedOut, {}, {}};
  if (r != FIDO_OK) return {BindOutcome::Refused, {}, Why("makeCredential", r)};
  // libfido2 gives the ES256 point as x and y; the stored form is the uncompressed one.
  const size_t pointLen = fido_cred_pubkey_len(cred.get());
  if (pointLen != 64 || fido_cred_id_len(cred.get()) == 0)
    return {BindOutcome::Refused, {}, "the key made no ES256 credential"};
  BindResult result{BindOutcome::Done, {}, {}};
  const unsigned char* id = fido_cred_id_ptr(cred.get());
  result.credential.id.assign(id, id + fido_cred_id_len(cred.get()));
  const unsigned char* point = fido_cred_pubkey_ptr(cred.get());
  result.credential.publicKey.push_back(0x04);
  result.credential.publicKey.insert(result.credential.publicKey.end(), point, point + pointLen);
  return result;
}

}  // namespace varnok::platform
