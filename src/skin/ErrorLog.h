// The skin control's error report: a critical message box and one record appended to
// "ErrorLog.txt" beside the executable.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "platform/MessageBoxes.h"
#include "platform/Process.h"

namespace varnok::skin {

inline constexpr std::string_view kAppTitle = "Varnok";
inline constexpr std::string_view kAppVersion = "1.0.2";
inline constexpr std::string_view kErrorLogFile = "ErrorLog.txt";

// One error as the control reports it; the number is decimal text.
struct ErrorReport {
  std::string_view number;
  std::string_view description;
  std::string_view module;
  std::string_view function;
};

// The message box text: the number's line, then one line per non-empty part; the function's
// line, the last, has no line break.
std::string ErrorBoxText(const ErrorReport& error);

// One line of the log, CR LF included: the local time as #yyyy-mm-dd hh:mm:ss#, then the
// error, the application, the user and the computer as quoted texts, separated by commas. A
// double quote inside a text is doubled so that the record stays readable field by field.
std::string ErrorRecord(const std::tm& localTime, const ErrorReport& error, std::string_view user,
                        std::string_view computer);

class ErrorLog {
 public:
  // The local date and time of the moment it is called.
  using LocalClock = std::function<std::tm()>;

  ErrorLog(platform::MessageBoxes& boxes, platform::Process& process);
  ErrorLog(platform::MessageBoxes& boxes, platform::Process& process, LocalClock now);

  // Shows the error when `show` is set, then appends its record. A log that cannot be
  // opened or written loses the record and nothing else happens.
  void LogError(bool show, std::string_view number, std::string_view description,
                std::string_view module, std::string_view function);

 private:
  platform::MessageBoxes& boxes_;
  platform::Process& process_;
  LocalClock now_;
};

}  // namespace varnok::skin
