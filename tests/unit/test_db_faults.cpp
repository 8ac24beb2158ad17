// Transactions and the faults of the configuration file: another process holding it, the
// file removed, replaced or overwritten while a connection is open. Each case must end in an
// error of the right kind, in bounded time, with the file holding all old or all new values.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "config/ADO.h"
#include "config/Schema.h"
#include "config/Sqlite.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using namespace varnok::ado;

namespace {

constexpr const char* kKey = "tulperk";

// A delivered file in a folder of its own, and the writes a save makes.
class DbFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<varnok::test::TempFolder>("varnok-faults-");
    file_ = (folder_->Path() / "UsbConfig.mdb").string();
    varnok::config::CreateDeliveredDatabase(file_, kKey, "old");
  }
  void TearDown() override { folder_.reset(); }

  // The program's own connection, waiting `lockMs` for another process's lock.
  std::unique_ptr<Connection> Program(int lockMs = 100) {
    auto c = std::make_unique<Connection>();
    c->CommandTimeout = 10;
    c->LockTimeout = lockMs;
    c->ConnectionString = ConnectionString::Build(kKey, file_);
    c->Open();
    return c;
  }

  // Two Config fields written in one transaction, as the save writes nine.
  static void Save(Connection& c, const std::string& value) {
    Transaction t(c);
    Recordset rs;
    rs.Open(Source::Table("Config"), c);
    rs.Update("PassWord", value);
    rs.Update("IsExitLock", value);
    t.Commit();
  }

  // Both fields as a fresh connection reads them from the file.
  std::vector<std::string> Stored() {
    auto c = OpenDatabase(file_, kKey);
    Recordset rs;
    rs.Open(Source::Table("Config"), *c);
    return {rs.Text("PassWord"), rs.Text("IsExitLock")};
  }

  static Fault FaultOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const Error& e) {
      return e.GetFault();
    }
    ADD_FAILURE() << "no error";
    return Fault::Damaged;
  }

  std::unique_ptr<varnok::test::TempFolder> folder_;
  std::string file_;
};

using Values = std::vector<std::string>;

TEST_F(DbFaults, TransactionWritesAllOrNothing) {
  auto c = Program();
  Save(*c, "new");
  EXPECT_EQ(Stored(), (Values{"new", "new"}));
  {
    Transaction t(*c);
    Recordset rs;
    rs.Open(Source::Table("Config"), *c);
    rs.Update("PassWord", "half");
    EXPECT_TRUE(c->InTransaction());
  }  // left without Commit, as by an error between the writes
  EXPECT_FALSE(c->InTransaction());
  EXPECT_EQ(Stored(), (Values{"new", "new"}));
  Save(*c, "again");  // the connection stays usable
  EXPECT_EQ(Stored(), (Values{"again", "again"}));
}

TEST_F(DbFaults, LockHeldByAnotherProcessFailsAsBusyAndWritesNothing) {
  auto program = Program();
  auto other = OpenDatabase(file_, kKey);

  // Another writer: the save cannot even begin.
  other->BeginTrans();
  EXPECT_EQ(FaultOf([&] { Save(*program, "new"); }), Fault::Busy);
  EXPECT_FALSE(program->InTransaction());
  other->RollbackTrans();

  // Another reader in the middle of its read: the writes are made, but the commit cannot
  // take the file from the reader and drops them all.
  {
    varnok::sqlite::Database reader = varnok::sqlite::OpenKeyed(file_, kKey);
    varnok::sqlite::Statement(reader.get(), "BEGIN").Run();
    varnok::sqlite::Statement(reader.get(), "SELECT count(*) FROM Config").Run();
    EXPECT_EQ(FaultOf([&] { Save(*program, "new"); }), Fault::Busy);
  }
  EXPECT_FALSE(program->InTransaction());
  EXPECT_EQ(Stored(), (Values{"old", "0"}));
  Save(*program, "new");
  EXPECT_EQ(Stored(), (Values{"new", "new"}));
}

TEST_F(DbFaults, ProgramConnectionsWaitBriefly) {
  // The user interface waits while a statement waits for a lock.
  auto c = OpenDatabase(file_, kKey);
  EXPECT_EQ(c->CommandTimeout, 10);
  EXPECT_LE(c->LockTimeout, 2000);
}

TEST_F(DbFaults, FileGoneOrReplacedRefusesWrites) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> fault;
    Fault write;
  } cases[] = {
      {"removed", [](const std::string& f) { fs::remove(f); }, Fault::Unwritable},
      {"replaced",
       [](const std::string& f) {
         std::ofstream(f + ".new") << "not a database";
         fs::rename(f + ".new", f);
       },
       Fault::Unwritable},
  };
  for (const auto& c : cases) {
    TearDown();  // a fresh file for each case
    SetUp();
    auto program = Program();
    c.fault(file_);
    EXPECT_EQ(FaultOf([&] { Save(*program, "new"); }), c.write) << c.what;
    EXPECT_FALSE(program->InTransaction()) << c.what;
    // What was read before is still there to read: the logon keeps working.
    Recordset rs;
    rs.Open(Source::Table("Config"), *program);
    EXPECT_EQ(rs.Text("PassWord"), "old") << c.what;
  }
}

TEST_F(DbFaults, GarbageInPlaceIsDamage) {
  auto program = Program();
  std::ofstream(file_, std::ios::in | std::ios::out | std::ios::binary)
      << std::string(4096, '\x5a');
  EXPECT_EQ(FaultOf([&] {
              Recordset rs;
              rs.Open(Source::Table("Config"), *program);
            }),
            Fault::Damaged);
  EXPECT_EQ(FaultOf([&] { Save(*program, "new"); }), Fault::Damaged);
  EXPECT_EQ(fs::file_size(file_), 4096u) << "left as it was";
  EXPECT_FALSE(fs::exists(file_ + "-journal"));
}

TEST_F(DbFaults, ClosedConnectionEndsTheTransactionQuietly) {
  auto c = Program();
  {
    Transaction t(*c);
    Recordset rs;
    rs.Open(Source::Table("Config"), *c);
    rs.Update("PassWord", "half");
    c->Close();  // as the damaged-database path closes it
  }
  EXPECT_EQ(Stored(), (Values{"old", "0"}));
}

}  // namespace
