// Security keys bound to registered devices: a table of its own in the configuration file,
// UsbKeyBinding (UsbDeviceID, CredentialID, PublicKey), the credential's bytes as upper-case
// hex text. A file made before binding existed has no such table: it reads as no binding,
// and the table is created by the first binding stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnok::ado {
class Connection;
}

namespace varnok::config {

struct KeyBinding {
  std::string deviceId;
  std::vector<uint8_t> credentialId;
  std::vector<uint8_t> publicKey;
};

// The binding of the device, its ID compared ignoring letter case as the device list's
// lookups do; none when the device is not bound. Throws ado::Error.
std::optional<KeyBinding> FindKeyBinding(ado::Connection& connection, std::string_view deviceId);
// Every binding, in the order they were stored. Throws ado::Error.
std::vector<KeyBinding> ListKeyBindings(ado::Connection& connection);
// Stores the binding in place of any the device had, creating the table when missing, in
// one transaction. Throws ado::Error.
void StoreKeyBinding(ado::Connection& connection, const KeyBinding& binding);
// Removes the device's binding, if any. Throws ado::Error.
void RemoveKeyBinding(ado::Connection& connection, std::string_view deviceId);

std::string ToHex(const std::vector<uint8_t>& bytes);
// nullopt for a text that is not an even number of hex digits.
std::optional<std::vector<uint8_t>> FromHex(std::string_view text);

}  // namespace varnok::config
