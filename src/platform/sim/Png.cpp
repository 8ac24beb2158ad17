/*
 * Writes PNG files without a compression library. EncodePng lays out each pixel row behind a
 * filter byte, wraps the rows in a zlib stream of stored blocks, and writes the IHDR, IDAT and
 * IEND chunks, each closed by a CRC-32. Crc32 builds its table once, on the first call, and
 * Adler32 supplies the zlib stream's closing checksum.
 */
#include "platform/sim/Png.h"

#include <algorithm>
#include <array>

namespace varnok::sim {

namespace {

constexpr size_t kStoredBlockMax = 65535;

std::array<uint32_t, 256> CrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // 0xEDB88320 is the standard CRC-32 polynomial in reflected bit order, so the lowest bit is
    // handled first.
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

void PutBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// Length, type, data and the CRC of type and data.
void PutChunk(std::string& out, std::string_view type, std::string_view data) {
  PutBigEndian(out, static_cast<uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length.
  const std::string typed = std::string(type) + std::string(data);
  out += typed;
  PutBigEndian(out, Crc32(typed));
}

// A zlib stream of stored blocks: no compression, so no library is needed.
std::string ZlibStored(std::string_view data) {
  // 0x78 0x01 means deflate with a 32K window. Read as a 16-bit number it is 30721 = 31 × 991,
  // which passes zlib's header check.
  std::string out = "\x78\x01";
  size_t pos = 0;
  // Because this is a do-while loop, empty data still writes one final, empty block. 70000 bytes
  // give two blocks, of 65535 and 4465 bytes.
  do {
    const size_t n = std::min(kStoredBlockMax, data.size() - pos);
    const bool last = pos + n == data.size();
    out += static_cast<char>(last ? 1 : 0);
    // LEN is written little-endian, followed by NLEN, its one's complement, as stored blocks
    // require.
    out += static_cast<char>(n & 0xFF);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(~n & 0xFF);
    out += static_cast<char>((~n >> 8) & 0xFF);
    out.append(data.substr(pos, n));
    pos += n;
  } while (pos < data.size());
  PutBigEndian(out, Adler32(data));
  return out;
}

}  // namespace

uint32_t Crc32(std::string_view bytes) {
  static const std::array<uint32_t, 256> kTable = CrcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = kTable[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t Adler32(std::string_view bytes) {
  constexpr uint32_t kMod = 65521;
  uint32_t a = 1, b = 0;
  for (unsigned char c : bytes) {
    // Reducing after every byte keeps both sums far below 2^32.
    a = (a + c) % kMod;
    b = (b + a) % kMod;
  }
  return b << 16 | a;
}

std::string EncodePng(int width, int height, const std::vector<uint32_t>& pixels) {
  std::string raw;
  // Each row takes one filter byte plus three bytes per pixel, so a 2 × 2 image needs 14 bytes.
  raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // filter type None
    for (int x = 0; x < width; ++x) {
      // A pixel 0x00BBGGRR is written as the bytes R, G, B, in that order.
      const uint32_t c = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
      raw += static_cast<char>(c & 0xFF);
      raw += static_cast<char>((c >> 8) & 0xFF);
      raw += static_cast<char>((c >> 16) & 0xFF);
    }
  }
  std::string header;
  PutBigEndian(header, static_cast<uint32_t>(width));
  PutBigEndian(header, static_cast<uint32_t>(height));
  header +=
      std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", ZlibStored(raw));
  PutChunk(png, "IEND", "");
  return png;
}

}  // namespace varnok::sim
