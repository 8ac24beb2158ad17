// A canvas that keeps every stroke in the order drawn, for tests of the skin's painting:
// lines, outlines and pixels as kinds 'L', 'R', 'P'; texts and icons with their arguments.
// Its font is the simulated desktop's: every character 7 pixels wide, "H" 13 high.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace varnok::fakes {

struct Stroke {
  char kind;  // 'L' line, 'R' outline, 'P' pixel, 'T' text, 'I' icon
  int a, b, c, d;
  uint32_t color;
  std::string text;  // of a text
  bool operator==(const Stroke&) const = default;
};

inline void PrintTo(const Stroke& s, std::ostream* os) {
  *os << s.kind << "(" << s.a << "," << s.b << "," << s.c << "," << s.d << ") " << std::hex
      << s.color << std::dec;
  if (!s.text.empty()) *os << " \"" << s.text << "\"";
}

class RecordingCanvas : public platform::Canvas {
 public:
  std::vector<Stroke> strokes;
  void Line(int x1, int y1, int x2, int y2, uint32_t color) override {
    strokes.push_back({'L', x1, y1, x2, y2, color, {}});
  }
  void Rectangle(int x, int y, int width, int height, uint32_t color) override {
    strokes.push_back({'R', x, y, width, height, color, {}});
  }
  void SetPixel(int x, int y, uint32_t color) override {
    strokes.push_back({'P', x, y, 0, 0, color, {}});
  }
  void FillRect(int x, int y, int width, int height, uint32_t color) override {
    strokes.push_back({'F', x, y, width, height, color, {}});
  }
  void Text(std::string_view text, int left, int top, int right, int bottom,
            uint32_t color) override {
    strokes.push_back({'T', left, top, right, bottom, color, std::string(text)});
  }
  int TextWidth(std::string_view text) override { return 7 * static_cast<int>(Characters(text)); }
  int TextHeight(std::string_view) override { return 13; }
  void Icon(platform::IconHandle icon, int x, int y, int size) override {
    strokes.push_back({'I', x, y, size, size, static_cast<uint32_t>(icon), {}});
  }

 private:
  // UTF-8 characters, not bytes: a Chinese caption is as wide as its characters.
  static size_t Characters(std::string_view text) {
    size_t n = 0;
    for (unsigned char c : text)
      if ((c & 0xC0) != 0x80) ++n;
    return n;
  }
};

}  // namespace varnok::fakes
