#include "config/PasswordCipher.h"

#include "config/Generator.h"

namespace varnok::cipher {

namespace {

constexpr int kFirst = 32;  // the alphabet: printable ASCII, space included
constexpr int kLast = 126;
constexpr int kSize = kLast - kFirst + 1;

// Bytes of UTF-8 multi-byte characters all lie above 127, so they fall outside the
// alphabet here just as the double-byte characters of Windows' code page 936 did.
bool InAlphabet(int v) {
  return v >= kFirst && v <= kLast;
}

// Runs `shift` over the alphabet positions (0 to 94) of the kept characters, one draw each,
// with a generator reset and seeded for this call alone.
template <class Shift>
std::string Map(std::string_view key, std::string_view text, Shift shift) {
  Generator g;
  g.Reset();
  g.Seed(HashKey(key));
  std::string out;
  out.reserve(text.size());
  for (unsigned char v : text) {
    if (!InAlphabet(v)) continue;  // dropped without a draw
    out += static_cast<char>(shift(v - kFirst, g.Draw()) + kFirst);
  }
  return out;
}

}  // namespace

int32_t HashKey(std::string_view text) {
  uint32_t h = 0;
  int a = 0;
  int b = 0;
  for (unsigned char v : text) {
    h ^= (uint32_t{v} << a) ^ (uint32_t{v} << b);
    a = (a + 7) % 19;
    b = (b + 13) % 23;
  }
  return static_cast<int32_t>(h);
}

bool IsStorable(std::string_view text) {
  for (unsigned char v : text)
    if (!InAlphabet(v)) return false;
  return true;
}

std::string EncryptText(std::string_view key, std::string_view text) {
  return Map(key, text, [](int v, int r) { return (v + r) % kSize; });
}

std::string DecryptText(std::string_view key, std::string_view text) {
  return Map(key, text, [](int v, int r) {
    const int t = (v - r) % kSize;  // the remainder keeps the dividend's sign
    return t < 0 ? t + kSize : t;
  });
}

}  // namespace varnok::cipher
