// A FIDO2 security key in software for the tests: CTAPHID framing over libfido2's custom
// I/O functions, and CTAP2 getInfo, makeCredential and getAssertion with ES256 keys made by
// OpenSSL, and U2F registration for the keys that speak only that. Each key has a node name
// ("soft:N") that the I/O functions open. A key can also live in a file (its credentials,
// behaviour, delay and counter), for another process to open it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct fido_dev fido_dev_t;

namespace varnok::test {

class SoftKey {
 public:
  enum class Behaviour {
    Honest,        // answers as a key does
    BadSignature,  // its assertions carry a signature that does not verify
    Refuses,       // makeCredential: denied
    Untouched,     // makeCredential: nobody touches it, it answers when the time is over
    U2fOnly,       // an older key: CTAPHID without CBOR, U2F registration only
    NoInfo,        // says it speaks CBOR, but its getInfo fails (libfido2 falls back to U2F)
    NeedsTouch,    // getAssertion: refused without a touch
    Silent,        // never answers INIT: a node that holds whoever opens it
  };

  SoftKey();
  ~SoftKey();
  SoftKey(const SoftKey&) = delete;
  SoftKey& operator=(const SoftKey&) = delete;

  const std::string& Node() const { return node_; }
  std::atomic<Behaviour> behaviour{Behaviour::Honest};
  // Every answer comes this much later (a slow or stalling key).
  std::atomic<int> delayMs{0};
  // Questions of each kind it was asked.
  std::atomic<int> assertions{0};
  // Its signature counter: the last one it signed with, one more for each assertion; a key
  // that keeps none signs 0 every time.
  std::atomic<uint32_t> signCount{0};
  std::atomic<bool> keepsCounter{true};
  // Handles open on it now: a node opened and never closed again stays held.
  std::atomic<int> openHandles{0};
  // The challenges (client data hashes) of its assertions, in order.
  std::vector<std::vector<uint8_t>> challenges;

  // Gives a device the I/O functions that reach the soft keys by node name.
  static void Attach(fido_dev_t* dev);
  // Gives a device I/O functions that open the key stored in the file named by the path
  // given to fido_dev_open, and store it back (with credentials made meanwhile) on close.
  static void AttachStored(fido_dev_t* dev);

  // The key as a file: "behaviour NAME", "delay-ms N", "counter N" and "credential RP ID-HEX
  // KEY-HEX" lines (the private key in DER). False when the file cannot be read or written whole.
  bool Load(const std::string& path);
  bool Save(const std::string& path) const;

  struct Impl;
  Impl& Internals() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
  std::string node_;
};

}  // namespace varnok::test
