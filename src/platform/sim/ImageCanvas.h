// A canvas that draws into a 32-bit pixel buffer (0x00BBGGRR): the surface of the simulated
// desktop's drawn frames, and of benchmarks and tests that look at pixels. Bresenham lines
// without their end point, outlines, pixels, the fixed font as filled character boxes (7
// pixels wide, 13 high), icons as squares.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Canvas.h"

namespace varnok::sim {

class ImageCanvas : public platform::Canvas {
 public:
  static constexpr int kCharWidth = 7, kCharHeight = 13;

  // Every pixel starts in `background`.
  ImageCanvas(int width, int height, uint32_t background = 0)
      : width_(width),
        height_(height),
        fill_(background),
        pixels_(static_cast<size_t>(width * height), background) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  uint32_t Pixel(int x, int y) const { return pixels_[Index(x, y)]; }
  const std::vector<uint32_t>& Pixels() const { return pixels_; }

  void Line(int x1, int y1, int x2, int y2, uint32_t color) override {
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    while (x1 != x2 || y1 != y2) {
      SetPixel(x1, y1, color);
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x1 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y1 += sy;
      }
    }
  }
  void Rectangle(int x, int y, int width, int height, uint32_t color) override {
    Line(x, y, x + width, y, color);
    Line(x + width, y, x + width, y + height, color);
    Line(x + width, y + height, x, y + height, color);
    Line(x, y + height, x, y, color);
  }
  void SetPixel(int x, int y, uint32_t color) override {
    if (0 <= x && x < width_ && 0 <= y && y < height_) pixels_[Index(x, y)] = color;
  }
  void FillRect(int x, int y, int width, int height, uint32_t color) override {
    if (x <= 0 && y <= 0 && x + width >= width_ && y + height >= height_) fill_ = color;
    for (int j = y; j < y + height; ++j)
      for (int i = x; i < x + width; ++i) SetPixel(i, j, color);
  }
  // A new size keeps the top-left part; the new part takes the colour of the last fill that
  // covered the whole canvas (the background until then), as a window's erased background.
  void Resize(int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height), fill_);
    for (int y = 0; y < std::min(height, height_); ++y)
      for (int x = 0; x < std::min(width, width_); ++x)
        pixels[static_cast<size_t>(y * width + x)] = Pixel(x, y);
    width_ = width;
    height_ = height;
    pixels_ = std::move(pixels);
  }
  // Each character a filled box one pixel inside its cell, clipped to the rectangle.
  void Text(std::string_view text, int left, int top, int right, int bottom,
            uint32_t color) override {
    const int y0 = top + (bottom - top - kCharHeight) / 2;
    int x0 = left;
    for (unsigned char c : text) {
      if ((c & 0xC0) == 0x80) continue;
      for (int y = y0 + 2; y < y0 + kCharHeight - 2; ++y)
        for (int x = x0 + 1; x < x0 + kCharWidth - 1; ++x)
          if (left <= x && x < right && top <= y && y < bottom) SetPixel(x, y, color);
      x0 += kCharWidth;
    }
  }
  int TextWidth(std::string_view text) override {
    int n = 0;
    for (unsigned char c : text)
      if ((c & 0xC0) != 0x80) ++n;
    return kCharWidth * n;
  }
  int TextHeight(std::string_view) override { return kCharHeight; }
  // The icon as a square in the colour of its handle's low 24 bits.
  void Icon(platform::IconHandle icon, int x, int y, int size) override {
    for (int j = y; j < y + size; ++j)
      for (int i = x; i < x + size; ++i) SetPixel(i, j, static_cast<uint32_t>(icon) & 0xFFFFFF);
  }

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y * width_ + x); }
  int width_, height_;
  uint32_t fill_;
  std::vector<uint32_t> pixels_;
};

}  // namespace varnok::sim
