// The database key's hex form is built in one buffer: every buffer a growing string leaves
// behind is freed with part of the key in it. The allocations are counted by a replaced
// operator new, which is why this table is a binary of its own.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <new>
#include <string>

#include "config/Sqlite.h"

namespace {

thread_local bool counting = false;
thread_local int allocations = 0;

}  // namespace

// GCC takes the free() in the replaced delete for a mismatch with the replaced new it has
// inlined elsewhere.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

TEST(RawKey, BuiltInOneBufferOfItsFinalSize) {
  struct Case {
    size_t bytes;
  } cases[] = {{32}, {48}};  // a key, and a key with its salt
  for (const auto& c : cases) {
    std::array<unsigned char, 48> key{};
    for (size_t i = 0; i < c.bytes; ++i) key[i] = static_cast<unsigned char>(i * 37 + 1);
    allocations = 0;
    counting = true;
    const std::string text = varnok::sqlite::RawKey({key.data(), c.bytes});
    counting = false;
    EXPECT_EQ(allocations, 1) << c.bytes << " bytes";
    ASSERT_EQ(text.size(), c.bytes * 2 + 3);
    EXPECT_EQ(text.substr(0, 6), "x'0126");
    EXPECT_EQ(text.back(), '\'');
  }
}
