// A minimal PNG writer for the simulated desktop's pictures: 8-bit RGB, no filtering, the
// image data in zlib's stored (uncompressed) blocks. The same pixels give the same bytes, so
// pictures can be compared byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnok::sim {

// The bytes of a PNG file of `width` x `height` pixels, row by row, each 0x00BBGGRR.
std::string EncodePng(int width, int height, const std::vector<uint32_t>& pixels);

// The checksums the format asks for, over `bytes`.
uint32_t Crc32(std::string_view bytes);
uint32_t Adler32(std::string_view bytes);

}  // namespace varnok::sim
