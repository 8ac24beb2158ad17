// The FIDO2 path against a software key: binding makes an ES256 credential and proves it once,
// a proof signs a fresh challenge without a touch and is verified with the stored public key,
// and says the key's signature counter; another key, a bad signature, a late or silent key, a
// missing node, a key that cannot prove without a touch and a refusal come out as what they
// are; a board with the key's IDs beside the key does not stand in its way.
#include <fido.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
  // Which soft keys answer under a device ID, each under a device of its own; none: no FIDO
  // node there.
  std::map<std::string, std::vector<SoftKey*>> under;
  // Lookups that find no node yet: the node follows its device's uevent.
  std::atomic<int> lookupsBeforeNode{0};
  std::shared_ptr<Fido2Operations> ops = std::make_shared<Fido2Operations>(
      [this](const std::string& id) {
        std::vector<std::string> nodes;
        if (lookupsBeforeNode > 0) {
          --lookupsBeforeNode;
          return nodes;
        }
        auto it = under.find(id);
        if (it != under.end())
          for (const SoftKey* key : it->second) nodes.push_back(key->Node());
        return nodes;
      },
      SoftKey::Attach);

  Credential Bind(SoftKey& key) {
    under[kKeyId] = {&key};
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
  // The binding's own proof left the counter the binding keeps.
  EXPECT_EQ(key.assertions, 1);
  EXPECT_EQ(c.signCount, 1u);
  for (uint32_t round = 0; round < 2; ++round) {
    const ProofResult r = ops->Prove(kKeyId, c, 2000);
    EXPECT_EQ(r.outcome, ProofOutcome::Proven) << r.detail;
    EXPECT_EQ(r.signCount, c.signCount + 1 + round);
  }
  EXPECT_NE(key.challenges[1], key.challenges[2]);
  // A key that keeps no counter says 0.
  key.keepsCounter = false;
  EXPECT_EQ(ops->Prove(kKeyId, c, 2000).signCount, 0u);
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
      under[kKeyId] = {k.answering};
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
      // Each of these would be bound through U2F and never prove itself without a touch.
      {"a key that speaks only U2F", true, SoftKey::Behaviour::U2fOnly, BindOutcome::NotFido2},
      {"a key whose getInfo fails", true, SoftKey::Behaviour::NoInfo, BindOutcome::NotFido2},
      {"a key that signs only when touched", true, SoftKey::Behaviour::NeedsTouch,
       BindOutcome::Unproven},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    SoftKey key;
    key.behaviour = k.behaviour;
    under.erase(kKeyId);
    if (k.node) under[kKeyId] = {&key};
    EXPECT_EQ(ops->MakeCredential(kKeyId, 5000).outcome, k.expected);
    EXPECT_EQ(ops->IsSecurityKey(kKeyId), k.node);
  }
}

// A node that never answers INIT is given up when the time is over, and closed, rather than
// held until it is pulled out; a binding (varnok-db bind-key waits for it) ends as well.
TEST_F(Fido, AKeyThatNeverAnswersIsLetGoWhenTheTimeIsOver) {
  SoftKey key;
  const Credential c = Bind(key);
  key.behaviour = SoftKey::Behaviour::Silent;
  auto proof = std::async(std::launch::async, [&] { return ops->Prove(kKeyId, c, 300); });
  auto binding = std::async(std::launch::async, [&] { return ops->MakeCredential(kKeyId, 300); });
  const bool ended = proof.wait_for(20s) == std::future_status::ready &&
                     binding.wait_for(20s) == std::future_status::ready;
  // Lets go of a question asked without a time limit, so that the test itself can end.
  key.behaviour = SoftKey::Behaviour::Honest;
  ASSERT_TRUE(ended) << "a silent key held the proof or the binding";
  EXPECT_EQ(proof.get().outcome, ProofOutcome::TimedOut);
  EXPECT_EQ(binding.get().outcome, BindOutcome::Refused);
  EXPECT_EQ(key.openHandles, 0);
}

// Each device announcing the IDs is asked through its own node: a board left plugged in, with
// a key of its own that does not hold the credential, neither proves it nor stops the bound
// key plugged in beside it from proving it.
TEST_F(Fido, ABoardWithTheSameIdsLeftInDoesNotStandInTheKeysWay) {
  SoftKey key, board;
  const Credential c = Bind(key);
  under[kKeyId] = {&board};
  EXPECT_EQ(ops->Prove(kKeyId, c, 2000).outcome, ProofOutcome::NoCredential);
  for (auto order : {std::vector{&board, &key}, std::vector{&key, &board}}) {
    under[kKeyId] = order;
    const ProofResult r = ops->Prove(kKeyId, c, 2000);
    EXPECT_EQ(r.outcome, ProofOutcome::Proven) << r.detail;
    // The proof need not wait for the board's answer; the board must not go before it has
    // given it (a ceiling, not a delay).
    for (int i = 0; board.openHandles != 0 && i < 4000; ++i) std::this_thread::sleep_for(5ms);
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
  under[kKeyId] = {&key};

  // A request dropped before its answer never answers.
  key.delayMs = 0;
  bool answered = false;
  request = keys.Prove(kKeyId, c, 2000, [&](const ProofResult&) { answered = true; });
  request.reset();
  loop.RunUntil([] { return false; }, 500ms);
  EXPECT_FALSE(answered);
}

}  // namespace
