// The system's log, for failures the user cannot act on at the moment they happen.
#pragma once

#include <string_view>

namespace varnok::platform {

class EventLog {
 public:
  virtual ~EventLog() = default;
  virtual void LogEvent(std::string_view text) = 0;
};

}  // namespace varnok::platform
