#include "config/Schema.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "config/ADO.h"
#include "config/Sqlite.h"

namespace varnok::config {

namespace {

// Lookups through the database ignore letter case, as the Jet database engine's did on Windows; the
// program's own row scans still compare exactly.
constexpr std::string_view kCreateUsbInfo =
    "CREATE TABLE UsbInfo (UsbDeviceID TEXT COLLATE NOCASE)";

// The values the settings window first shows.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kFirstSettings = {{
    {"IsValidateUsb", "1"},
    {"LogonHotKeyName", "F1"},
    {"IsShowTray", "1"},
    {"MainHotKeyName", "Alt+Ctrl+Shift+F1"},
    {"LockHotKeyName", "Alt+Ctrl+Shift+F2"},
    {"IsSystemRun", "0"},
    {"IsStartLock", "0"},
    {"IsExitLock", "0"},
}};

[[noreturn]] void FailErrno(const std::string& what) {
  throw ado::Error(what + ": " + std::strerror(errno));
}

// The temporary file is removed on the way out unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& beside) : name_(beside + ".XXXXXX") {
    const int fd = mkstemp(name_.data());
    if (fd < 0) FailErrno("cannot create a file beside " + beside);
    ::close(fd);
  }
  ~TemporaryFile() {
    if (!name_.empty()) {
      std::remove(name_.c_str());
      std::remove((name_ + "-journal").c_str());
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& Name() const { return name_; }
  void Renamed() { name_.clear(); }

 private:
  std::string name_;
};

void Fill(const std::string& file, std::string_view databasePassword,
          std::string_view encipheredPassword) {
  sqlite::Database db = sqlite::OpenKeyed(file, databasePassword);
  sqlite::Statement(db.get(), "BEGIN").Run();
  std::string create = "CREATE TABLE Config (";
  for (size_t c = 0; c < kConfigColumns.size(); ++c) {
    create += (c ? ", " : "") + std::string(kConfigColumns[c]) + " TEXT";
  }
  sqlite::Statement(db.get(), create + ")").Run();
  sqlite::Statement(db.get(), kCreateUsbInfo).Run();

  std::string insert = "INSERT INTO Config (PassWord";
  std::string values = "?1";
  for (size_t c = 0; c < kFirstSettings.size(); ++c) {
    insert += ", " + std::string(kFirstSettings[c].first);
    values += ", ?" + std::to_string(c + 2);
  }
  sqlite::Statement row(db.get(), insert + ") VALUES (" + values + ")");
  row.Bind(1, encipheredPassword);
  for (size_t c = 0; c < kFirstSettings.size(); ++c) {
    row.Bind(static_cast<int>(c + 2), kFirstSettings[c].second);
  }
  row.Run();
  sqlite::Statement(db.get(), "COMMIT").Run();
}

}  // namespace

void CreateDeliveredDatabase(const std::string& path, std::string_view databasePassword,
                             std::string_view encipheredPassword, bool replace) {
  // Keyed with nothing, the library would write the file in clear.
  if (databasePassword.empty()) throw ado::Error("an empty database password is refused");
  TemporaryFile temporary(path);
  try {
    Fill(temporary.Name(), databasePassword, encipheredPassword);
  } catch (const ado::Error& e) {
    throw ado::Error(path + ": " + e.what());
  }
  if (replace) {
    if (std::rename(temporary.Name().c_str(), path.c_str()) != 0) FailErrno(path);
    temporary.Renamed();
  } else if (::link(temporary.Name().c_str(), path.c_str()) != 0) {
    // A link never replaces: a file that appeared meanwhile is kept.
    if (errno == EEXIST) throw ado::Error(path + ": the file exists already");
    FailErrno(path);
  }
}

}  // namespace varnok::config
