// The logic's UTF-8 text as Qt's.
#pragma once

#include <QString>

#include <string_view>

namespace varnok::platform {

inline QString ToQ(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace varnok::platform
