#include "config/KeyDerivation.h"

// The plain SHA-1 calls are deprecated in OpenSSL 3 in favour of EVP, whose digests cannot
// be copied without an allocation: the derivation would be as slow as OpenSSL's own again.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>

namespace varnok::sqlite {

namespace {

constexpr size_t kBlock = SHA_CBLOCK;          // 64
constexpr size_t kDigest = SHA_DIGEST_LENGTH;  // 20
using Digest = std::array<unsigned char, kDigest>;

// HMAC-SHA1 with the key's inner and outer pads hashed once: each message starts from a
// copy of those states.
class Hmac {
 public:
  explicit Hmac(std::string_view key) {
    std::array<unsigned char, kBlock> pad{};
    if (key.size() > kBlock) {
      SHA1(reinterpret_cast<const unsigned char*>(key.data()), key.size(), pad.data());
    } else {
      std::copy(key.begin(), key.end(), pad.begin());
    }
    Start(inner_, pad, 0x36);
    Start(outer_, pad, 0x5c);
    OPENSSL_cleanse(pad.data(), pad.size());
  }
  ~Hmac() {
    OPENSSL_cleanse(&inner_, sizeof inner_);
    OPENSSL_cleanse(&outer_, sizeof outer_);
    OPENSSL_cleanse(&work_, sizeof work_);
  }
  Hmac(const Hmac&) = delete;
  Hmac& operator=(const Hmac&) = delete;

  // HMAC of the concatenation of `a` and `b`.
  void Mac(std::span<const unsigned char> a, std::span<const unsigned char> b, Digest& out) {
    work_ = inner_;
    SHA1_Update(&work_, a.data(), a.size());
    SHA1_Update(&work_, b.data(), b.size());
    SHA1_Final(out.data(), &work_);
    work_ = outer_;
    SHA1_Update(&work_, out.data(), out.size());
    SHA1_Final(out.data(), &work_);
  }

 private:
  static void Start(SHA_CTX& ctx, const std::array<unsigned char, kBlock>& key, unsigned char x) {
    std::array<unsigned char, kBlock> block;
    for (size_t i = 0; i < kBlock; ++i) block[i] = key[i] ^ x;
    SHA1_Init(&ctx);
    SHA1_Update(&ctx, block.data(), block.size());
    OPENSSL_cleanse(block.data(), block.size());
  }

  SHA_CTX inner_;
  SHA_CTX outer_;
  SHA_CTX work_;  // wiped once at the end, not at each of the many rounds
};

}  // namespace

void Pbkdf2HmacSha1(std::string_view password, std::span<const unsigned char> salt, int iterations,
                    std::span<unsigned char> out) {
  Hmac hmac(password);
  Digest u{};
  Digest t{};
  for (uint32_t index = 1; !out.empty(); ++index) {
    const std::array<unsigned char, 4> bigEndian{
        static_cast<unsigned char>(index >> 24), static_cast<unsigned char>(index >> 16),
        static_cast<unsigned char>(index >> 8), static_cast<unsigned char>(index)};
    hmac.Mac(salt, bigEndian, u);
    t = u;
    for (int i = 1; i < iterations; ++i) {
      hmac.Mac(u, {}, u);
      for (size_t j = 0; j < kDigest; ++j) t[j] ^= u[j];
    }
    const size_t n = std::min(out.size(), kDigest);
    std::copy_n(t.begin(), n, out.begin());
    out = out.subspan(n);
  }
  OPENSSL_cleanse(u.data(), u.size());
  OPENSSL_cleanse(t.data(), t.size());
}

}  // namespace varnok::sqlite
