// Wiping a string that held a secret: every byte of its buffer, spare capacity included, is
// zero afterwards, and the buffer is the same one (a new buffer would leave the old one
// freed with the secret in it).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "config/Wipe.h"

namespace {

struct Buffer {
  const char* data;
  size_t capacity;
};

Buffer BufferOf(const std::string& s) {
  return {s.data(), s.capacity()};
}

bool AllZero(Buffer b) {
  return std::all_of(b.data, b.data + b.capacity, [](char c) { return c == '\0'; });
}

std::string Shrunk() {
  std::string s(100, 'k');
  s.resize(3);  // the bytes past the size still hold the longer text
  return s;
}

}  // namespace

TEST(Wipe, ZeroesTheWholeBufferInPlace) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"short, in the string itself", "secret"},
      {"long, on the heap", std::string(200, 's')},
      {"shrunk", Shrunk()},
  };
  for (auto& c : cases) {
    const Buffer before = BufferOf(c.text);
    varnok::secret::Wipe(c.text);
    EXPECT_TRUE(c.text.empty()) << c.name;
    EXPECT_EQ(BufferOf(c.text).data, before.data) << c.name;
    EXPECT_EQ(c.text.capacity(), before.capacity) << c.name;
    EXPECT_TRUE(AllZero(before)) << c.name;
  }
}

TEST(Wipe, AtExitWipesEveryStringNamedWhicheverWayTheScopeEnds) {
  std::string a(64, 'a');
  std::string b(64, 'b');
  const Buffer bufferA = BufferOf(a);
  const Buffer bufferB = BufferOf(b);
  try {
    const varnok::secret::WipeAtExit wipe(a, b);
    throw 1;
  } catch (int) {
  }
  EXPECT_TRUE(a.empty() && b.empty());
  EXPECT_TRUE(AllZero(bufferA));
  EXPECT_TRUE(AllZero(bufferB));
}
