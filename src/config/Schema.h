// The layout of the configuration database and the creation of a new file as delivered.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace varnok::config {

// The columns of the table Config, in the order of the file.
inline constexpr std::array<std::string_view, 9> kConfigColumns = {
    "PassWord",       "IsValidateUsb", "LogonHotKeyName", "IsShowTray", "MainHotKeyName",
    "LockHotKeyName", "IsSystemRun",   "IsStartLock",     "IsExitLock",
};

// Creates a database as delivered: the tables Config and UsbInfo, and one Config row with
// the first-shown settings and `encipheredPassword` as the stored password. The file is
// written beside `path` under a temporary name and moved into place when complete, so a
// failure leaves neither a partial file nor a damaged old one. An existing file is refused
// unless `replace`. Throws ado::Error.
void CreateDeliveredDatabase(const std::string& path, std::string_view databasePassword,
                             std::string_view encipheredPassword, bool replace = false);

}  // namespace varnok::config
