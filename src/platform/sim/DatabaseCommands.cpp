// Script commands on the configuration file while the program runs: what the disk, the user
// or another program does to it behind the program's back.
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "config/ADO.h"
#include "config/Secrets.h"
#include "platform/sim/Simulator.h"

namespace varnok::sim {

namespace {

// Root ignores file permissions; the program on a user's desk never could. The right to do
// so leaves the effective set (it stays permitted), so read-only means read-only here too.
void LoseFileOverride() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (syscall(SYS_capget, &header, data) != 0) return;
  data[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
  syscall(SYS_capset, &header, data);
}

// Bytes that are no database under any key, as a disk fault or a careless copy leaves them.
std::string Garbage() {
  std::string bytes;
  for (int i = 0; i < 8192; ++i) bytes += static_cast<char>((i * 131 + 7) % 251);
  return bytes;
}

void Write(const std::string& path, std::ios::openmode mode) {
  std::ofstream out(path, std::ios::binary | mode);
  out << Garbage();
  if (!out.flush()) throw ScriptError("db: cannot write " + path);
}

}  // namespace

void Simulator::DbCommand(const Words& w) {
  const std::string action = w.size() > 1 ? w[1].text : "";
  Expect(w, 2, "db readonly|lock|hold|unlock|delete|garbage|replace");
  const std::string path = world_.exeDir + "/UsbConfig.mdb";
  if (action == "readonly") {
    if (::chmod(path.c_str(), 0444) != 0 || ::chmod(world_.exeDir.c_str(), 0555) != 0)
      throw ScriptError("db readonly: cannot change the permissions of " + path);
    LoseFileOverride();
  } else if (action == "lock") {
    // Another program in the middle of a write: it holds the file's write lock until unlock.
    if (dbHolder_) throw ScriptError("db lock: the file is held already");
    try {
      dbHolder_ = ado::OpenDatabase(path, config::Secrets::FromEnvironment().databasePassword);
      dbHolder_->BeginTrans();
    } catch (const ado::Error& e) {
      dbHolder_.reset();
      throw ScriptError(std::string("db lock: ") + e.what());
    }
  } else if (action == "hold") {
    // Another program holds the file for itself (SQLite's exclusive lock): even reads wait.
    if (dbHolder_) throw ScriptError("db hold: the file is held already");
    try {
      dbHolder_ = ado::OpenDatabase(path, config::Secrets::FromEnvironment().databasePassword);
      if (sqlite3_exec(dbHolder_->Handle(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) !=
          SQLITE_OK)
        throw ado::Error(sqlite3_errmsg(dbHolder_->Handle()));
    } catch (const ado::Error& e) {
      dbHolder_.reset();
      throw ScriptError(std::string("db hold: ") + e.what());
    }
  } else if (action == "unlock") {
    if (!dbHolder_) throw ScriptError("db unlock: the file is not held");
    dbHolder_.reset();  // closing drops its transaction
  } else if (action == "delete") {
    if (std::remove(path.c_str()) != 0) throw ScriptError("db delete: cannot remove " + path);
  } else if (action == "garbage") {
    Write(path, std::ios::in | std::ios::out);  // overwritten in place: the same file
  } else if (action == "replace") {
    // A new file moved over the old name, as a copy or an editor saving it does.
    const std::string other = path + ".new";
    Write(other, std::ios::out | std::ios::trunc);
    if (std::rename(other.c_str(), path.c_str()) != 0)
      throw ScriptError("db replace: cannot rename onto " + path);
  } else {
    throw ScriptError("usage: db readonly|lock|hold|unlock|delete|garbage|replace");
  }
}

}  // namespace varnok::sim
