// The cipher's 24-bit linear congruential generator, kept apart so its reset and
// seeding can be checked on their own. Every call of the cipher uses a fresh one.
#pragma once

#include <bit>
#include <cstdint>

namespace varnok::cipher {

class Generator {
 public:
  static constexpr uint32_t kMask = 0xFFFFFF;

  // The state a reset leaves: the pattern of the float -1.0 folded into 24 bits, then one
  // step. It is the same every time, so no call sees what an earlier one drew.
  void Reset() {
    const uint32_t p = std::bit_cast<uint32_t>(-1.0f);
    s_ = (p + (p >> 24)) & kMask;
    Step();
  }

  // Bits 8 to 23 come from the seed's double pattern; bits 0 to 7 of the reset state stay.
  void Seed(int32_t n) {
    const uint32_t hi =
        static_cast<uint32_t>(std::bit_cast<uint64_t>(static_cast<double>(n)) >> 32);
    const uint32_t m = ((hi & 0xFFFF) ^ (hi >> 16)) & 0xFFFF;
    s_ = (s_ & 0xFF) | (m << 8);
  }

  // 0 to 95; 0 and 95 shift a character alike, since the alphabet has 95 of them.
  int Draw() {
    Step();
    return static_cast<int>((3 * s_) >> 19);
  }

  uint32_t State() const { return s_; }

 private:
  void Step() { s_ = static_cast<uint32_t>((uint64_t{s_} * 0x43FD43FD + 0xC39EC3) & kMask); }

  uint32_t s_ = 0;
};

}  // namespace varnok::cipher
