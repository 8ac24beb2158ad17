// Security keys bound to registered devices: a table of its own in the configuration file,
// UsbKeyBinding (UsbDeviceID, CredentialID, PublicKey, SignCount), the credential's bytes as
// upper-case hex text. A file made before binding existed has no such table: it reads as no
// binding, and the table is created by the first binding stored. A table made before the
// signature counter was kept has no SignCount: it reads as 0, and the column is added when a
// binding or a counter is next written.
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
  // The key's signature counter at its last good proof: a copy of the credential gives
  // itself away by signing with a counter that is not above it.
  uint32_t signCount = 0;
};

// The binding of the device, its ID compared ignoring letter case as the device list's
// lookups do; none when the device is not bound. Throws ado::Error.
std::optional<KeyBinding> FindKeyBinding(ado::Connection& connection, std::string_view deviceId);
// Every binding, in the order they were stored. Throws ado::Error.
std::vector<KeyBinding> ListKeyBindings(ado::Connection& connection);
// Stores the binding in place of any the device had, creating the table when missing, in
// one transaction. Throws ado::Error.
void StoreKeyBinding(ado::Connection& connection, const KeyBinding& binding);
// Stores the counter of the device's last good proof; nothing when it is not bound. Throws
// ado::Error.
void StoreKeyCounter(ado::Connection& connection, std::string_view deviceId, uint32_t signCount);
// Whether a proof signed with `answered` may follow one that left `stored`: the counter must
// grow, but a key that keeps no counter signs 0 every time and stays accepted at 0.
bool CounterAdvances(uint32_t stored, uint32_t answered);
// Removes the device's binding, if any. Throws ado::Error.
void RemoveKeyBinding(ado::Connection& connection, std::string_view deviceId);

std::string ToHex(const std::vector<uint8_t>& bytes);
// nullopt for a text that is not an even number of hex digits.
std::optional<std::vector<uint8_t>> FromHex(std::string_view text);

}  // namespace varnok::config
