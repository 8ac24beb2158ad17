/*
 * Converts between twips and pixels using the primary screen's logical dpi. The dpi is read anew
 * on each call, and 96 is used when there is no screen or it reports none. Each direction rounds
 * to the nearest integer.
 */
#include "platform/qt/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace varnok::platform::twips {

namespace {
constexpr double kTwipsPerInch = 1440.0;
}

double DpiX() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s && s->logicalDotsPerInchX() > 0 ? s->logicalDotsPerInchX() : 96.0;
}

double DpiY() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s && s->logicalDotsPerInchY() > 0 ? s->logicalDotsPerInchY() : 96.0;
}

int PerPixelX() {
  // At 96 dpi this is 1440 / 96 = 15; at 120 dpi it is 12.
  return static_cast<int>(std::lround(kTwipsPerInch / DpiX()));
}
int PerPixelY() {
  return static_cast<int>(std::lround(kTwipsPerInch / DpiY()));
}

int ToPixelsX(int twips) {
  // For 1500 twips at 96 dpi: 1500 * 96 / 1440 = 100 pixels.
  return static_cast<int>(std::lround(twips * DpiX() / kTwipsPerInch));
}
int ToPixelsY(int twips) {
  return static_cast<int>(std::lround(twips * DpiY() / kTwipsPerInch));
}

}  // namespace varnok::platform::twips
