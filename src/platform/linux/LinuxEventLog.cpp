#include "platform/linux/LinuxEventLog.h"

#include <syslog.h>

#include <cstdlib>
#include <string>

namespace varnok::platform {

LinuxEventLog::LinuxEventLog() {
  const char* trace = std::getenv("VARNOK_TRACE");
  const bool copy = trace && std::string_view(trace) == "1";
  openlog("varnok", LOG_PID | (copy ? LOG_PERROR : 0), LOG_USER);
}

LinuxEventLog::~LinuxEventLog() {
  closelog();
}

void LinuxEventLog::LogEvent(std::string_view text) {
  // A bounded %.*s: the text may hold any bytes, and no format of its own.
  syslog(LOG_WARNING, "%.*s", static_cast<int>(text.size()), text.data());
}

}  // namespace varnok::platform
