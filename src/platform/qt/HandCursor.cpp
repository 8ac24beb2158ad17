#include "platform/qt/HandCursor.h"

#include <QBitmap>
#include <QImage>

#include <array>
#include <string_view>

namespace varnok::platform {

namespace {

constexpr int kSide = 32;
constexpr int kHotX = 7;
constexpr int kHotY = 1;

// X: black, o: white, anything else: transparent. Rows below the last are transparent.
constexpr std::array<std::string_view, 23> kHand{{
    "",
    "      XXX",
    "     XoooX",
    "     XoooX",
    "     XoooX",
    "     XoooX",
    "     XoooXXXX",
    "     XoooXoooXXXX",
    "     XoooXoooXoooX",
    "     XoooXoooXoooXXXX",
    "     XoooXoooXoooXoooX",
    "     XoooXoooXoooXoooX",
    " XXX XoooXoooXoooXoooX",
    "XoooXXoooXoooXoooXoooX",
    "XooooooooooooooooooooX",
    " XoooooooooooooooooooX",
    "  XooooooooooooooooooX",
    "   XoooooooooooooooooX",
    "    XooooooooooooooooX",
    "     XoooooooooooooooX",
    "      XoooooooooooooX",
    "      XoooooooooooooX",
    "      XXXXXXXXXXXXXXX",
}};

}  // namespace

QCursor HandCursor() {
  // 1 in the bitmap is black, 1 in the mask opaque; bitmap 0 over mask 1 is white.
  QImage bits(kSide, kSide, QImage::Format_MonoLSB);
  QImage mask(kSide, kSide, QImage::Format_MonoLSB);
  // Index 1 is Qt::color1, the set bit.
  for (QImage* image : {&bits, &mask}) {
    image->setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image->fill(0);
  }
  for (int y = 0; y < static_cast<int>(kHand.size()); ++y)
    for (int x = 0; x < static_cast<int>(kHand[y].size()) && x < kSide; ++x) {
      const char c = kHand[y][x];
      if (c != 'X' && c != 'o') continue;
      mask.setPixel(x, y, 1);
      if (c == 'X') bits.setPixel(x, y, 1);
    }
  return QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), kHotX, kHotY);
}

}  // namespace varnok::platform
