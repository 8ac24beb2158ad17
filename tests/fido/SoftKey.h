// A FIDO2 security key in software for the tests: CTAPHID framing over libfido2's custom
// I/O functions, and CTAP2 getInfo, makeCredential and getAssertion with ES256 keys made by
// OpenSSL. Each key has a node name ("soft:N") that the I/O functions open. A key can also
// live in a file (its credentials, behaviour and delay), for another process to open it.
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
  // The challenges (client data hashes) of its assertions, in order.
  std::vector<std::vector<uint8_t>> challenges;

  // Gives a device the I/O functions that reach the soft keys by node name.
  static void Attach(fido_dev_t* dev);
  // Gives a device I/O functions that open the key stored in the file named by the path
  // given to fido_dev_open, and store it back (with credentials made meanwhile) on close.
  static void AttachStored(fido_dev_t* dev);

  // The key as a file: "behaviour NAME", "delay-ms N" and "credential RP ID-HEX KEY-HEX"
  // lines (the private key in DER). False when the file cannot be read or written whole.
  bool Load(const std::string& path);
  bool Save(const std::string& path) const;

  struct Impl;
  Impl& Internals() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
  std::string node_;
};

}  // namespace varnok::test
