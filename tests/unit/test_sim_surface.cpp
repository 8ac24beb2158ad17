// The simulated desktop's pictures: the PNG writer's checksums and stored blocks, and the
// surface keeping its drawing across resizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/ImageCanvas.h"
#include "platform/sim/Png.h"

using namespace varnok::sim;

namespace {

// Reads four bytes of s from index at as one unsigned value, most significant byte first, the
// order PNG uses for chunk lengths, sizes and CRCs; at + 3 must lie inside s.
uint32_t BigEndian(const std::string& s, size_t at) {
  return uint32_t{static_cast<unsigned char>(s[at])} << 24 |
         uint32_t{static_cast<unsigned char>(s[at + 1])} << 16 |
         uint32_t{static_cast<unsigned char>(s[at + 2])} << 8 |
         uint32_t{static_cast<unsigned char>(s[at + 3])};
}

TEST(SimPng, ChecksumsOfKnownTexts) {
  struct Case {
    std::string text;
    uint32_t crc, adler;
  };
  // The empty text gives CRC 0 and Adler-32 1, the starting value of each sum, so a wrong initial
  // value shows here.
  for (const Case& c : {Case{"", 0, 1}, Case{"123456789", 0xCBF43926, 0x091E01DE},
                        Case{"Wikipedia", 0xADAAC02E, 0x11E60398}}) {
    EXPECT_EQ(Crc32(c.text), c.crc) << c.text;
    EXPECT_EQ(Adler32(c.text), c.adler) << c.text;
  }
}

// 200 x 120 pixels: 120 rows of 601 bytes, more than one stored block holds.
TEST(SimPng, ImageDataSpreadOverStoredBlocks) {
  const int width = 200, height = 120;
  const std::string png =
      EncodePng(width, height, std::vector<uint32_t>(width * height, 0x00FF8040));
  ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  ASSERT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(BigEndian(png, 16), 200u);
  EXPECT_EQ(BigEndian(png, 20), 120u);
  // The 8-byte signature, then IHDR's 4 length, 4 type, 13 data and 4 CRC bytes: 8 + 12 + 13 = 33
  // is where IDAT begins.
  const size_t idat = 8 + 12 + 13;
  ASSERT_EQ(png.substr(idat + 4, 4), "IDAT");
  const uint32_t length = BigEndian(png, idat);
  // The chunk CRC covers the type and data, not the length, and sits right after the data.
  EXPECT_EQ(Crc32(png.substr(idat + 4, 4 + length)), BigEndian(png, idat + 8 + length));
  const std::string zlib = png.substr(idat + 8, length);
  std::string raw;
  // Skips the two zlib header bytes; each stored block then starts with a byte whose value 1 marks
  // the last block, a little-endian length and that length's complement.
  size_t pos = 2;
  int blocks = 0;
  for (bool last = false; !last; ++blocks) {
    last = zlib[pos] == 1;
    const unsigned n =
        static_cast<unsigned char>(zlib[pos + 1]) | static_cast<unsigned char>(zlib[pos + 2]) << 8;
    const unsigned notN =
        static_cast<unsigned char>(zlib[pos + 3]) | static_cast<unsigned char>(zlib[pos + 4]) << 8;
    EXPECT_EQ(n ^ notN, 0xFFFFu);
    raw += zlib.substr(pos + 5, n);
    pos += 5 + n;
  }
  // 120 × 601 = 72120 bytes is more than the 65535 a 16-bit block length can hold, so the data
  // takes exactly two blocks.
  EXPECT_EQ(blocks, 2);
  ASSERT_EQ(raw.size(), size_t{120} * 601);
  // After the last block comes the big-endian Adler-32 of the raw rows, and nothing else.
  EXPECT_EQ(BigEndian(zlib, pos), Adler32(raw));
  EXPECT_EQ(pos + 4, zlib.size());
  // Each row: filter 0, then red, green, blue.
  EXPECT_EQ(raw.substr(601 * 119, 4), std::string("\0\x40\x80\xFF", 4));
  EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
}

TEST(SimSurface, ResizeKeepsTheTopLeftAndFillsTheRestWithTheLastFullFill) {
  ImageCanvas surface(4, 3, 0x111111);
  surface.SetPixel(3, 2, 0xAA);
  surface.Resize(6, 4);
  EXPECT_EQ(surface.Pixel(3, 2), 0xAAu);
  EXPECT_EQ(surface.Pixel(5, 3), 0x111111u);  // the background until a full fill
  surface.FillRect(1, 1, 2, 2, 0x22);         // a part: not the background
  // Starting at -1 with width 8 overhangs every edge; it still counts as a full fill and becomes
  // the colour later growth uses.
  surface.FillRect(-1, 0, 8, 4, 0x33);        // the whole surface
  surface.SetPixel(0, 0, 0x44);
  // Shrinking keeps only the top-left 2 × 2; growing again fills the new pixels with 0x33, not the
  // 0x111111 the surface was built with.
  surface.Resize(2, 2);
  surface.Resize(3, 3);
  EXPECT_EQ(surface.Pixel(0, 0), 0x44u);
  EXPECT_EQ(surface.Pixel(2, 2), 0x33u);
  EXPECT_EQ(surface.Width(), 3);
}

}  // namespace
