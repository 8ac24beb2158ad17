// A run-time error trapped inside the skin control: what its error log records of it. The
// numbers are Windows' run-time error numbers, so that a log reads as it always has.
#pragma once

#include <cstdint>
#include <string>

namespace varnok::skin {

inline constexpr int32_t kErrOverflow = 6;
inline constexpr int32_t kErrTypeMismatch = 13;
inline constexpr int32_t kErrNoSuchElement = 340;  // an item index that names no item

struct Fault {
  int32_t number = 0;
  std::string description;
  std::string procedure;  // the trapping procedure's name, the log's function field

  bool operator==(const Fault&) const = default;
};

}  // namespace varnok::skin
