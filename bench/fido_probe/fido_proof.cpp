// What proving a bound key costs beyond the key's own answer. Against the software key of
// the tests, 20 rounds each: the key's answer alone (an assertion through libfido2, nothing
// checked), and the program's whole proof (the worker thread, a fresh challenge, the same
// assertion, the signature verified, the answer back through the event loop). Prints both
// medians and what the proof adds.
#include <fido.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "fido/SoftKey.h"
#include "platform/linux/fido/Fido2Operations.h"
#include "platform/linux/fido/LinuxSecurityKeys.h"
#include "support/PollLoop.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace varnok::platform;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The key's own answer: open, one assertion without a touch, close.
double KeyAnswer(varnok::test::SoftKey& key, const Credential& c) {
  const auto start = Clock::now();
  fido_dev_t* dev = fido_dev_new();
  varnok::test::SoftKey::Attach(dev);
  fido_dev_open(dev, key.Node().c_str());
  fido_assert_t* a = fido_assert_new();
  unsigned char hash[32] = {1};
  fido_assert_set_rp(a, kRelyingParty);
  fido_assert_set_clientdata_hash(a, hash, sizeof hash);
  fido_assert_allow_cred(a, c.id.data(), c.id.size());
  fido_assert_set_up(a, FIDO_OPT_FALSE);
  const int r = fido_dev_get_assert(dev, a, nullptr);
  const double ms = Ms(Clock::now() - start);
  fido_assert_free(&a);
  fido_dev_close(dev);
  fido_dev_free(&dev);
  if (r != FIDO_OK) std::fprintf(stderr, "the key did not answer: %s\n", fido_strerr(r));
  return ms;
}

}  // namespace

int main() {
  constexpr int kRounds = 20;
  constexpr const char* kId = "USB\\VID_1050&PID_0407\\BENCH";
  varnok::test::SoftKey key;
  auto ops = std::make_shared<Fido2Operations>(
      [&key](const std::string&) { return std::vector<std::string>{key.Node()}; },
      varnok::test::SoftKey::Attach);
  const BindResult bound = ops->MakeCredential(kId, 5000);
  if (bound.outcome != BindOutcome::Done) {
    std::fprintf(stderr, "binding the software key failed: %s\n", bound.detail.c_str());
    return 1;
  }
  varnok::test::PollLoop loop;
  LinuxSecurityKeys keys(loop, ops);

  std::vector<double> answer, proof;
  for (int i = 0; i < kRounds; ++i) {
    answer.push_back(KeyAnswer(key, bound.credential));
    std::optional<ProofResult> got;
    const auto start = Clock::now();
    auto request =
        keys.Prove(kId, bound.credential, kProofTimeoutMs, [&](const ProofResult& r) { got = r; });
    loop.RunUntil([&] { return got.has_value(); });
    proof.push_back(Ms(Clock::now() - start));
    if (!got || got->outcome != ProofOutcome::Proven) {
      std::fprintf(stderr, "round %d: not proven\n", i);
      return 1;
    }
  }
  const double a = Median(answer), p = Median(proof);
  std::printf(
      "key answer median %.2f ms; whole proof median %.2f ms; the proof adds %.2f ms "
      "(goal: under 20 ms), %d rounds\n",
      a, p, p - a, kRounds);
  return 0;
}
