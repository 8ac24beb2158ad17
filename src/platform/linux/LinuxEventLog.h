// The event log through syslog: the user facility, under the name "varnok" with the
// process id. VARNOK_TRACE=1 copies each entry to stderr, for tests that watch the program.
#pragma once

#include "platform/EventLog.h"

namespace varnok::platform {

class LinuxEventLog final : public EventLog {
 public:
  LinuxEventLog();
  ~LinuxEventLog() override;
  LinuxEventLog(const LinuxEventLog&) = delete;
  LinuxEventLog& operator=(const LinuxEventLog&) = delete;

  void LogEvent(std::string_view text) override;
};

}  // namespace varnok::platform
