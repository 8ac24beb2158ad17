// PBKDF2 with HMAC-SHA-1 (RFC 2898), the key derivation the database files were made with.
// OpenSSL's own makes a new HMAC context at every one of the file's 64000 rounds, which was
// a third of the program's start; this one hashes each pad once, starts each round from a
// copy of its state and runs the output blocks' rounds in turns.
#pragma once

#include <span>
#include <string_view>

namespace varnok::sqlite {

// Fills `out` with the first out.size() bytes of PBKDF2-HMAC-SHA1(password, salt,
// iterations). Intermediate values are wiped before it returns; `out` is the caller's.
void Pbkdf2HmacSha1(std::string_view password, std::span<const unsigned char> salt, int iterations,
                    std::span<unsigned char> out);

}  // namespace varnok::sqlite
