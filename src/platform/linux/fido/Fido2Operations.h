// The key operations through libfido2: a credential of the program's relying party made on
// the key, and an assertion without a touch over a fresh random challenge, verified with
// the stored ES256 public key by libfido2's own verification.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/linux/fido/KeyOperations.h"

typedef struct fido_dev fido_dev_t;

namespace varnok::platform {

// The relying party every credential of the program is made for.
inline constexpr const char* kRelyingParty = "varnok";

class Fido2Operations : public KeyOperations {
 public:
  using FindNode = std::function<std::optional<std::string>(const std::string& deviceId)>;
  // Runs on a new device before it is opened: tests give it the I/O of a software key.
  using Prepare = std::function<void(fido_dev_t*)>;

  // By default the node is the hidraw device udev marks a security key under the device.
  explicit Fido2Operations(FindNode findNode = {}, Prepare prepare = {});

  bool IsSecurityKey(const std::string& deviceId) override;
  ProofResult Prove(const std::string& deviceId, const Credential& credential,
                    int timeoutMs) override;
  BindResult MakeCredential(const std::string& deviceId, int timeoutMs) override;

 private:
  // The key's node, looked for until it shows or `waitMs` is over.
  std::optional<std::string> AwaitNode(const std::string& deviceId, int waitMs);

  FindNode findNode_;
  Prepare prepare_;
};

}  // namespace varnok::platform
