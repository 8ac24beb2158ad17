#include "config/KeyDerivation.h"

// The plain SHA-1 calls are deprecated in OpenSSL 3 in favour of EVP, whose digests cannot
// be copied without an allocation: the derivation would be as slow as OpenSSL's own again.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace varnok::sqlite {

namespace {

constexpr size_t kBlock = SHA_CBLOCK;          // 64
constexpr size_t kDigest = SHA_DIGEST_LENGTH;  // 20
using Block = std::array<unsigned char, kBlock>;

// A digest followed by SHA-1's padding for a message of one pad block and one digest: the
// one block that hashes it once the pad's state is there. The digest is its first bytes.
Block PaddedDigest() {
  constexpr uint32_t kBits = (kBlock + kDigest) * 8;
  Block block{};
  block[kDigest] = 0x80;
  block[kBlock - 2] = static_cast<unsigned char>(kBits >> 8);
  block[kBlock - 1] = static_cast<unsigned char>(kBits);
  return block;
}

// The key's inner and outer HMAC pads, each hashed once.
class Pads {
 public:
  explicit Pads(std::string_view key) {
    Block pad{};
    if (key.size() > kBlock) {
      SHA1(reinterpret_cast<const unsigned char*>(key.data()), key.size(), pad.data());
    } else {
      std::copy(key.begin(), key.end(), pad.begin());
    }
    Start(inner, pad, 0x36);
    Start(outer, pad, 0x5c);
    OPENSSL_cleanse(pad.data(), pad.size());
  }
  ~Pads() {
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
  }
  Pads(const Pads&) = delete;
  Pads& operator=(const Pads&) = delete;

  SHA_CTX inner;
  SHA_CTX outer;

 private:
  static void Start(SHA_CTX& ctx, const Block& key, unsigned char x) {
    Block block;
    for (size_t i = 0; i < kBlock; ++i) block[i] = key[i] ^ x;
    SHA1_Init(&ctx);
    SHA1_Update(&ctx, block.data(), block.size());
    OPENSSL_cleanse(block.data(), block.size());
  }
};

// Hashes the digest at the start of `block` on from `pad`'s state, in place.
void Round(const SHA_CTX& pad, Block& block, SHA_CTX& work) {
  work = pad;
  SHA1_Transform(&work, block.data());
  const SHA_LONG h[] = {work.h0, work.h1, work.h2, work.h3, work.h4};
  for (size_t i = 0; i < 5; ++i) {
    block[4 * i] = static_cast<unsigned char>(h[i] >> 24);
    block[4 * i + 1] = static_cast<unsigned char>(h[i] >> 16);
    block[4 * i + 2] = static_cast<unsigned char>(h[i] >> 8);
    block[4 * i + 3] = static_cast<unsigned char>(h[i]);
  }
}

// One output block of the derivation: U, the running HMAC, and T, the xor of all of them.
struct Chain {
  Block u = PaddedDigest();
  std::array<unsigned char, kDigest> t{};
};

}  // namespace

void Pbkdf2HmacSha1(std::string_view password, std::span<const unsigned char> salt, int iterations,
                    std::span<unsigned char> out) {
  const Pads pads(password);
  SHA_CTX work;
  std::vector<Chain> chains((out.size() + kDigest - 1) / kDigest);
  for (size_t c = 0; c < chains.size(); ++c) {
    const auto index = static_cast<uint32_t>(c + 1);
    const std::array<unsigned char, 4> bigEndian{
        static_cast<unsigned char>(index >> 24), static_cast<unsigned char>(index >> 16),
        static_cast<unsigned char>(index >> 8), static_cast<unsigned char>(index)};
    work = pads.inner;
    SHA1_Update(&work, salt.data(), salt.size());
    SHA1_Update(&work, bigEndian.data(), bigEndian.size());
    SHA1_Final(chains[c].u.data(), &work);
    Round(pads.outer, chains[c].u, work);
    std::copy_n(chains[c].u.begin(), kDigest, chains[c].t.begin());
  }
  // The blocks' rounds are independent: taken in turns, the processor overlaps them.
  for (int i = 1; i < iterations; ++i) {
    for (Chain& chain : chains) Round(pads.inner, chain.u, work);
    for (Chain& chain : chains) Round(pads.outer, chain.u, work);
    for (Chain& chain : chains)
      for (size_t j = 0; j < kDigest; ++j) chain.t[j] ^= chain.u[j];
  }
  for (const Chain& chain : chains) {
    const size_t n = std::min(out.size(), kDigest);
    std::copy_n(chain.t.begin(), n, out.begin());
    out = out.subspan(n);
  }
  OPENSSL_cleanse(chains.data(), chains.size() * sizeof(Chain));
  OPENSSL_cleanse(&work, sizeof work);
}

}  // namespace varnok::sqlite
