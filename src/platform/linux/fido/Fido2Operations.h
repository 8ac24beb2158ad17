// The key operations through libfido2: a credential of the program's relying party made on
// the key, and an assertion without a touch over a fresh random challenge, verified with
// the stored ES256 public key by libfido2's own verification.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/linux/fido/KeyOperations.h"

typedef struct fido_dev fido_dev_t;

namespace varnok::platform {

// The relying party every credential of the program is made for.
inline constexpr const char* kRelyingParty = "varnok";

class Fido2Operations : public KeyOperations {
 public:
  using FindNodes = std::function<std::vector<std::string>(const std::string& deviceId)>;
  // Runs on a new device before it is opened: tests give it the I/O of a software key.
  using Prepare = std::function<void(fido_dev_t*)>;

  // By default the nodes are the hidraw devices udev marks a security key under each USB
  // device with the ID.
  explicit Fido2Operations(FindNodes findNodes = {}, Prepare prepare = {});

  bool IsSecurityKey(const std::string& deviceId) override;
  ProofResult Prove(const std::string& deviceId, const Credential& credential,
                    int timeoutMs) override;
  BindResult MakeCredential(const std::string& deviceId, int timeoutMs) override;

 private:
  FindNodes findNodes_;
  Prepare prepare_;
};

}  // namespace varnok::platform
