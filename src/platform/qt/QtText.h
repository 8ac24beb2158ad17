// The logic's UTF-8 text as Qt's.
#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

#include <string_view>

namespace varnok::platform {

// A colour of the logic, 0x00BBGGRR.
inline QColor ToQColor(uint32_t bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

inline QString ToQ(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace varnok::platform
