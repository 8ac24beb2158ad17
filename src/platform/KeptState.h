// Small values that outlive the process, kept for this user only (readable by nobody else),
// each written whole or not at all, and the system clock that dates them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnok::platform {

class KeptState {
 public:
  virtual ~KeptState() = default;
  // The value last written under `name`; none when there is none or it cannot be read.
  virtual std::optional<std::string> Read(std::string_view name) = 0;
  // False when it could not be kept; the value kept before stays then.
  virtual bool Write(std::string_view name, std::string_view value) = 0;
  // True when no value is kept under `name` any more (none was, or it is gone now).
  virtual bool Remove(std::string_view name) = 0;
  // Milliseconds since 1970 by the system clock, which goes on across starts.
  virtual int64_t NowUnixMs() = 0;
};

}  // namespace varnok::platform
