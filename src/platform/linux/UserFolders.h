// Where the program keeps UsbConfig.mdb and ErrorLog.txt. A portable copy keeps both beside
// its executable, as it always has. An installed program (its delivered database in
// ../share/varnok/ beside its bin folder) lives in folders no user may write and serves
// several users: each keeps the settings in $XDG_CONFIG_HOME/varnok/ and the log in
// $XDG_STATE_HOME/varnok/, and a user's first start copies the delivered database there.
#pragma once

#include <string>
#include <string_view>

namespace varnok::platform {

inline constexpr std::string_view kDatabaseFile = "UsbConfig.mdb";

struct ProgramFolders {
  std::string settings;           // the folder of UsbConfig.mdb
  std::string log;                // the folder of ErrorLog.txt
  std::string deliveredDatabase;  // what a new user is given; empty for a portable copy

  bool Installed() const { return !deliveredDatabase.empty(); }
};

// NAME in FOLDER; the root folder already ends in its separator.
std::string InFolder(std::string_view folder, std::string_view name);

// The delivered database of a program whose executable is in exeDir.
std::string DeliveredDatabaseOf(std::string_view exeDir);

// The folders for an executable in exeDir, given the user's XDG configuration and state
// folders (empty when the user has none). A database beside the executable always wins.
ProgramFolders ChooseFolders(std::string_view exeDir, std::string_view configHome,
                             std::string_view stateHome);

// ChooseFolders with the XDG folders of this process's environment.
ProgramFolders FoldersOf(std::string_view exeDir);

// An XDG base folder: the variable when it holds an absolute path (a relative one is
// invalid and ignored), else underHome in the home folder; empty without a home.
std::string XdgFolder(const char* variable, std::string_view underHome);

// Gives an installed program's user a copy of the delivered database when the settings
// folder has none: the folder is made with mode 0700, the copy with 0600 (it holds the
// password). True when the user has a database afterwards; a portable copy is never given
// one.
bool ProvideDatabase(const ProgramFolders& folders);

}  // namespace varnok::platform
