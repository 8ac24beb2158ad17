// The FIDO2 path against a software key: binding makes an ES256 credential, a proof signs a
// fresh challenge without a touch and is verified with the stored public key; another key,
// a bad signature, a late answer, a missing node and a refusal come out as what they are.
#include <fido.h>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>
#include <string>

#include "fido/SoftKey.h"
#include "platform/linux/fido/Fido2Operations.h"
#include "platform/linux/fido/LinuxSecurityKeys.h"
#include "support/PollLoop.h"

namespace {

using namespace std::chrono_literals;
using varnok::platform::BindOutcome;
using varnok::platform::BindResult;
using varnok::platform::Credential;
using varnok::platform::Fido2Operations;
using varnok::platform::LinuxSecurityKeys;
using varnok::platform::ProofOutcome;
using varnok::platform::ProofResult;
using varnok::test::PollLoop;
using varnok::test::SoftKey;

const std::string kKeyId = "USB\\VID_1050&PID_0407\\KEY1";

class Fido : public ::testing::Test {
 protected:
  // Which soft key answers under a device ID; none: no FIDO node there.
  std::map<std::string, SoftKey*> under;
  // Lookups that find no node yet: the node follows its device's uevent.
  std::atomic<int> lookupsBeforeNode{0};
  std::shared_ptr<Fido2Operations> ops = std::make_shared<Fido2Operations>(
      [this](const std::string& id) -> std::optional<std::string> {
        if (lookupsBeforeNode > 0) {
          --lookupsBeforeNode;
          return std::nullopt;
        }
        auto it = under.find(id);
        if (it == under.end()) return std::nullopt;
        return it->second->Node();
      },
      SoftKey::Attach);

  Credential Bind(SoftKey& key) {
    under[kKeyId] = &key;
    const BindResult r = ops->MakeCredential(kKeyId, 5000);
    EXPECT_EQ(r.outcome, BindOutcome::Done) << r.detail;
    return r.credential;
  }
};

TEST_F(Fido, BoundKeyProvesItselfWithoutATouchOverAFreshChallengeEachTime) {
  SoftKey key;
  const Credential c = Bind(key);
  ASSERT_EQ(c.publicKey.size(), 65u);
  EXPECT_EQ(c.publicKey[0], 0x04);
  EXPECT_FALSE(c.id.empty());
  for (int round = 0; round < 2; ++round) {
    const ProofResult r = ops->Prove(kKeyId, c, 2000);
    EXPECT_EQ(r.outcome, ProofOutcome::Proven) << r.detail;
  }
  EXPECT_EQ(key.assertions, 2);
  EXPECT_NE(key.challenges[0], key.challenges[1]);
}

TEST_F(Fido, AKeyNodeThatFollowsItsDeviceIsWaitedFor) {
  SoftKey key;
  const Credential c = Bind(key);
  lookupsBeforeNode = 5;
  const ProofResult r = ops->Prove(kKeyId, c, 2000);
  EXPECT_EQ(r.outcome, ProofOutcome::Proven) << r.detail;
  EXPECT_EQ(lookupsBeforeNode, 0);
}

TEST_F(Fido, WhatIsNotTheBoundKeyDoesNotProveIt) {
  SoftKey bound, other;
  const Credential c = Bind(bound);
  SoftKey third;
  const Credential foreign = Bind(third);
  struct Case {
    const char* name;
    SoftKey* answering;  // null: no node under the device
    Credential credential;
    SoftKey::Behaviour behaviour;
    ProofOutcome expected;
  } cases[] = {
      {"same IDs, another key", &other, c, SoftKey::Behaviour::Honest, ProofOutcome::NoCredential},
      {"no node", nullptr, c, SoftKey::Behaviour::Honest, ProofOutcome::NoKey},
      {"bad signature", &bound, c, SoftKey::Behaviour::BadSignature, ProofOutcome::BadSignature},
      {"stored public key of another credential",
       &bound,
       {c.id, foreign.publicKey},
       SoftKey::Behaviour::Honest,
       ProofOutcome::BadSignature},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    under.erase(kKeyId);
    if (k.answering) {
      under[kKeyId] = k.answering;
      k.answering->behaviour = k.behaviour;
    }
    EXPECT_EQ(ops->Prove(kKeyId, k.credential, 2000).outcome, k.expected);
    if (k.answering) k.answering->behaviour = SoftKey::Behaviour::Honest;
  }
}

TEST_F(Fido, BindingOutcomes) {
  struct Case {
    const char* name;
    bool node;
    SoftKey::Behaviour behaviour;
    BindOutcome expected;
  } cases[] = {
      {"refused", true, SoftKey::Behaviour::Refuses, BindOutcome::Refused},
      {"nobody touched it", true, SoftKey::Behaviour::Untouched, BindOutcome::TouchTimedOut},
      {"no security key", false, SoftKey::Behaviour::Honest, BindOutcome::NotSecurityKey},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SoftKey key;
    key.behaviour = k.behaviour;
    under.erase(kKeyId);
    if (k.node) under[kKeyId] = &key;
    EXPECT_EQ(ops->MakeCredential(kKeyId, 5000).outcome, k.expected);
    EXPECT_EQ(ops->IsSecurityKey(kKeyId), k.node);
  }
}

// Through the program's boundary: answers come from the event loop, never inside the call,
// and a key that answers later than the time given is timed out without waiting for it.
TEST_F(Fido, AnswersArriveThroughTheEventLoopAndALateKeyTimesOut) {
  PollLoop loop;
  LinuxSecurityKeys keys(loop, ops);
  SoftKey key;
  const Credential c = Bind(key);

  std::optional<ProofResult> got;
  auto request = keys.Prove(kKeyId, c, 2000, [&](const ProofResult& r) { got = r; });
  EXPECT_FALSE(got);
  ASSERT_TRUE(loop.RunUntil([&] { return got.has_value(); }));
  EXPECT_EQ(got->outcome, ProofOutcome::Proven) << got->detail;

  key.delayMs = 3000;
  got.reset();
  const auto start = std::chrono::steady_clock::now();
  request = keys.Prove(kKeyId, c, 300, [&](const ProofResult& r) { got = r; });
  ASSERT_TRUE(loop.RunUntil([&] { return got.has_value(); }));
  EXPECT_EQ(got->outcome, ProofOutcome::TimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);

  // A device with no key under it is said to be one within the time, not timed out.
  under.erase(kKeyId);
  got.reset();
  request = keys.Prove(kKeyId, c, 1500, [&](const ProofResult& r) { got = r; });
  ASSERT_TRUE(loop.RunUntil([&] { return got.has_value(); }));
  EXPECT_EQ(got->outcome, ProofOutcome::NoKey);
  under[kKeyId] = &key;

  // A request dropped before its answer never answers.
  key.delayMs = 0;
  bool answered = false;
  request = keys.Prove(kKeyId, c, 2000, [&](const ProofResult&) { answered = true; });
  request.reset();
  loop.RunUntil([] { return false; }, 500ms);
  EXPECT_FALSE(answered);
}

}  // namespace
