/*
 * Turns an error into a message-box text and a comma-separated log record, and writes them.
 * LogError shows the box first when asked, then builds the log path from the process's log
 * directory and appends the record, stamped by the clock chosen at construction. The two-argument
 * constructor reads the system time as local time; the three-argument one takes any clock, so a
 * record's stamp can be fixed in advance.
 */
#include "skin/ErrorLog.h"

#include <chrono>
#include <cstdio>
#include <utility>

namespace varnok::skin {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Converts the current system time to local broken-down time with the re-entrant localtime_r,
// which fills a caller-owned tm instead of a shared one.
std::tm LocalNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// Each field brings its own leading comma, so the stamp that opens a record needs none; a quote
// inside the text is doubled, so say "hi" is written as ,"say ""hi""".
void AppendQuoted(std::string& record, std::string_view text) {
  record += ",\"";
  for (char c : text) {
    if (c == '"') record += '"';
    record += c;
  }
  record += '"';
}

}  // namespace

std::string ErrorBoxText(const ErrorReport& error) {
  std::string text = "Error occured: ";
  text += error.number;
  text += kCrLf;
  if (!error.description.empty()) {
    text.append("Description: ").append(error.description).append(kCrLf);
  }
  if (!error.module.empty()) text.append("Module: ").append(error.module).append(kCrLf);
  if (!error.function.empty()) text.append("Function: ").append(error.function);
  return text;
}

std::string ErrorRecord(const std::tm& localTime, const ErrorReport& error, std::string_view user,
                        std::string_view computer) {
  char stamp[80];  // room for any int the fields could hold
  // tm_year counts years since 1900 and tm_mon months from 0, so both are shifted to calendar
  // numbering before printing.
  std::snprintf(stamp, sizeof stamp, "#%04d-%02d-%02d %02d:%02d:%02d#", localTime.tm_year + 1900,
                localTime.tm_mon + 1, localTime.tm_mday, localTime.tm_hour, localTime.tm_min,
                localTime.tm_sec);
  std::string application = std::string(kAppTitle) + " v" + std::string(kAppVersion);
  std::string record = stamp;
  for (std::string_view field : {error.number, error.description, error.module, error.function,
                                 std::string_view(application), user, computer}) {
    AppendQuoted(record, field);
  }
  record += kCrLf;
  return record;
}

ErrorLog::ErrorLog(platform::MessageBoxes& boxes, platform::Process& process)
    : ErrorLog(boxes, process, LocalNow) {}

ErrorLog::ErrorLog(platform::MessageBoxes& boxes, platform::Process& process, LocalClock now)
    : boxes_(boxes), process_(process), now_(std::move(now)) {}

void ErrorLog::LogError(bool show, std::string_view number, std::string_view description,
                        std::string_view module, std::string_view function) {
  // The report only views the caller's strings, so it is used within this call and not kept.
  const ErrorReport error{number, description, module, function};
  if (show) {
    boxes_.MessageBox(nullptr, ErrorBoxText(error), std::string(kAppTitle) + " - ERROR",
                      platform::MB_ICONERROR);
  }
  std::string path = process_.LogDirectory();
  // The separator is added only when missing, so a directory given as logs or as logs/ both lead
  // to logs/ErrorLog.txt.
  if (!path.ends_with('/')) path += '/';
  path += kErrorLogFile;
  process_.AppendToFile(path, ErrorRecord(now_(), error, process_.Environment("username"),
                                          process_.Environment("computername")));
}

}  // namespace varnok::skin
