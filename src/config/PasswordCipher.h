// The password cipher: a keyed substitution of printable ASCII driven by a 24-bit
// generator. Stored passwords are only readable when it is reproduced bit for bit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varnok::cipher {

int32_t HashKey(std::string_view text);
std::string EncryptText(std::string_view key, std::string_view text);
std::string DecryptText(std::string_view key, std::string_view text);

// Whether every character of a password survives the stored format, which keeps printable
// ASCII only (space to '~', as Windows' code page did): anything else would be dropped.
bool IsStorable(std::string_view text);

}  // namespace varnok::cipher
