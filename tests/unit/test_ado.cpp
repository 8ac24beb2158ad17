// The recordset layer over real encrypted files, each test in a folder of its own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "config/ADO.h"
#include "config/PasswordCipher.h"
#include "config/Schema.h"

namespace fs = std::filesystem;
using namespace varnok::ado;
using varnok::config::CreateDeliveredDatabase;

namespace {

// Opened in binary mode so the bytes are compared exactly. A missing file makes the stream fail
// and yields an empty string.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Names only, in a set, so the order of directory iteration doesn't matter; subfolders are not
// entered.
std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// Each test gets a new folder holding a freshly delivered UsbConfig.mdb. Its database password is
// "tulperk", and the stored password is "secret" encrypted with "TulPerk". TearDown removes the
// folder and everything in it.
class AdoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "varnok-ado-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place; ASSERT in SetUp stops the test when no folder can be
    // made.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = (dir_ / "UsbConfig.mdb").string();
    CreateDeliveredDatabase(path_, "tulperk", varnok::cipher::EncryptText("TulPerk", "secret"));
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. On failure, conn
  // may come back null for the caller's own check.
  std::unique_ptr<Connection> Connect() {
    std::unique_ptr<Connection> conn;
    EXPECT_TRUE(ConnectDB(conn, path_, "tulperk"));
    return conn;
  }

  // AddNew and then one Update: the first Update of a new row inserts it with only UsbDeviceID set
  // (see AddNewInsertsOnFirstUpdate).
  void AddDevice(Connection& conn, std::string_view id) {
    Recordset rs;
    rs.Open(Source::Table("UsbInfo"), conn);
    rs.AddNew();
    rs.Update("UsbDeviceID", id);
  }

  long CountWhere(Connection& conn, std::string_view id) {
    Recordset rs;
    rs.Open(Source::Where("UsbInfo", "UsbDeviceID", id), conn);
    return rs.RecordCount();
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(AdoTest, DeliveredFileOpensWithItsFirstSettings) {
  // A snapshot of the file, to show at the end that opening and reading left it byte for byte the
  // same.
  const std::string before = ReadBytes(path_);
  auto conn = Connect();
  ASSERT_TRUE(conn && conn->IsOpen());
  EXPECT_EQ(conn->CursorLocation, adUseClient);
  EXPECT_EQ(conn->CommandTimeout, 10);
  EXPECT_TRUE(UsbInfoIsEmpty(*conn));

  Recordset rs;
  rs.Open(Source::Table("Config"), *conn);
  // The delivered Config table holds exactly one row.
  ASSERT_FALSE(rs.IsBOF());
  EXPECT_EQ(rs.RecordCount(), 1);
  // Names in other letter cases find the same column, as the lock window's "logonHotKeyName".
  const std::pair<const char*, const char*> expected[] = {
      {"logonHotKeyName", "F1"},
      {"MAINHOTKEYNAME", "Alt+Ctrl+Shift+F1"},
      {"LockHotKeyName", "Alt+Ctrl+Shift+F2"},
      {"isvalidateusb", "1"},
      {"IsShowTray", "1"},
      {"IsSystemRun", "0"},
      {"IsStartLock", "0"},
      {"IsExitLock", "0"},
  };
  // Field returns an optional, and each expected value is compared with its contained text.
  for (const auto& [column, value] : expected) EXPECT_EQ(rs.Field(column), value) << column;
  EXPECT_EQ(varnok::cipher::DecryptText("TulPerk", rs.Text("PassWord")), "secret");
  EXPECT_THROW(rs.Field("NoSuchColumn"), Error);

  rs.Close();
  conn->Close();
  // Both are closed before the comparison, so anything pending would already be in the file.
  EXPECT_EQ(ReadBytes(path_), before) << "reading writes nothing";
}

TEST_F(AdoTest, ConnectRefusalsLeaveFilesAsTheyWere) {
  const fs::path text = dir_ / "notes.txt";
  std::ofstream(text) << "this is not a database\n";
  const fs::path empty = dir_ / "empty.mdb";
  // A temporary ofstream creates a zero-length file and closes it at the end of the statement.
  std::ofstream{empty};
  struct Case {
    const char* what;
    std::string path, password;
  } cases[] = {
      {"wrong password", path_, "TULPERK"},
      {"empty password", path_, ""},
      {"text file", text.string(), "tulperk"},
      {"empty file", empty.string(), "tulperk"},
      {"missing file", (dir_ / "missing.mdb").string(), "tulperk"},
      {"missing folder", (dir_ / "no" / "UsbConfig.mdb").string(), "tulperk"},
  };
  const auto listing = Listing(dir_);
  const std::string delivered = ReadBytes(path_);
  const std::string notes = ReadBytes(text);
  for (const auto& c : cases) {
    // conn starts non-null, so the next check requires a failed ConnectDB to reset it, not just
    // leave it alone.
    auto conn = std::make_unique<Connection>();
    EXPECT_FALSE(ConnectDB(conn, c.path, c.password)) << c.what;
    EXPECT_EQ(conn, nullptr) << c.what;
    // OpenDatabase throws for the same inputs on which ConnectDB returns false.
    EXPECT_THROW(OpenDatabase(c.path, c.password), Error) << c.what;
  }
  // The missing-file and missing-folder cases must not create anything, and no journal file may
  // remain.
  EXPECT_EQ(Listing(dir_), listing) << "nothing created, no journal left";
  EXPECT_EQ(ReadBytes(path_), delivered);
  EXPECT_EQ(ReadBytes(text), notes);
  EXPECT_EQ(fs::file_size(empty), 0u);
}

TEST_F(AdoTest, WrongPasswordSaysWhy) {
  try {
    OpenDatabase(path_, "wrong");
    FAIL() << "opened with a wrong password";
  } catch (const Error& e) {
    // The message is the path, ": ", and SQLite's text for a file it cannot read.
    EXPECT_EQ(std::string(e.what()), path_ + ": file is encrypted or is not a database");
  }
}

TEST(AdoConnectionString, BuildAndParseRoundTrip) {
  const std::string values[] = {
      "tulperk",       "",         "a;b", "it's",           "say \"hi\"",
      "both ' and \"", " padded ", "x=y", "/tmp/a b/c.mdb",
  };
  for (const auto& pw : values) {
    // Each value is tried both as the password and as the data source, so quotes, semicolons,
    // equals signs and spaces survive in both positions.
    for (const auto& source : {std::string("/opt/varnok/UsbConfig.mdb"), pw}) {
      const std::string text = ConnectionString::Build(pw, source);
      const auto parts = ConnectionString::Parse(text);
      EXPECT_EQ(parts.databasePassword, pw) << text;
      EXPECT_EQ(parts.dataSource, source) << text;
    }
  }
  // Plain values are written unquoted, in this fixed order of parts.
  EXPECT_EQ(ConnectionString::Build("tulperk", "/x/UsbConfig.mdb"),
            "provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=tulperk;"
            "data source=/x/UsbConfig.mdb");
}

// Keys match regardless of letter case, and spaces around keys and values are trimmed ("  pw  "
// gives "pw"). Quoted values keep semicolons and double their own quote to escape it ('a;''b'
// gives a;'b). A trailing semicolon and an empty password are accepted.
TEST(AdoConnectionString, ParseReadsHandWrittenText) {
  struct Case {
    std::string text, password, source;
  } cases[] = {
      {"provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=tulperk;data source=C:\\a.mdb",
       "tulperk", "C:\\a.mdb"},
      {"  DATA SOURCE = /a.mdb ; jet oledb:database password =  pw  ;", "pw", "/a.mdb"},
      {"Jet OLEDB:Database Password='a;''b';Data Source=\"/x \"\"y\"\".mdb\"", "a;'b",
       "/x \"y\".mdb"},
      {"Jet OLEDB:Database Password=;data source=/a.mdb", "", "/a.mdb"},
  };
  for (const auto& c : cases) {
    const auto parts = ConnectionString::Parse(c.text);
    EXPECT_EQ(parts.databasePassword, c.password) << c.text;
    EXPECT_EQ(parts.dataSource, c.source) << c.text;
  }
  const std::string bad[] = {
      "data source=/a.mdb",                                     // no password
      "Jet OLEDB:Database Password=x",                          // no source
      "Jet OLEDB:Database Password='x;data source=/a.mdb",      // quote not closed
      "Jet OLEDB:Database Password='x' y;data source=/a.mdb",   // text after the quote
      "Jet OLEDB:Database Password=x;junk;data source=/a.mdb",  // a part without '='
  };
  for (const auto& text : bad) EXPECT_THROW(ConnectionString::Parse(text), Error) << text;
}

// Build accepts an empty password (see the round trip); opening with it is what fails.
TEST_F(AdoTest, EmptyPasswordInConnectionStringIsRefused) {
  Connection conn;
  conn.ConnectionString = ConnectionString::Build("", path_);
  EXPECT_THROW(conn.Open(), Error);
  EXPECT_FALSE(conn.IsOpen());
}

// On an empty table, the cursor is at both BOF and EOF, and reading a field or moving forward
// throws.
TEST_F(AdoTest, CursorWalksRowsAsTheProviderDoes) {
  auto conn = Connect();
  Recordset rs;
  rs.Open(Source::Table("UsbInfo"), *conn);
  EXPECT_TRUE(rs.IsBOF());
  EXPECT_TRUE(rs.IsEOF());
  EXPECT_EQ(rs.RecordCount(), 0);
  EXPECT_THROW(rs.Field("UsbDeviceID"), Error);
  EXPECT_THROW(rs.MoveNext(), Error);
  rs.Close();
  // Any call on a closed recordset throws, even a query.
  EXPECT_THROW(rs.IsBOF(), Error) << "a closed recordset";

  AddDevice(*conn, "USB\\VID_0001&PID_0001\\ONE");
  AddDevice(*conn, "USB\\VID_0002&PID_0002\\TWO");
  EXPECT_FALSE(UsbInfoIsEmpty(*conn));
  rs.Open(Source::Table("UsbInfo"), *conn);
  EXPECT_EQ(rs.RecordCount(), 2);
  EXPECT_FALSE(rs.IsBOF());
  EXPECT_EQ(rs.Text("usbdeviceid"), "USB\\VID_0001&PID_0001\\ONE");
  rs.MoveNext();
  EXPECT_EQ(rs.Text("UsbDeviceID"), "USB\\VID_0002&PID_0002\\TWO");
  rs.MoveNext();
  // Past the last row, the cursor is at EOF but not at BOF. Reading there throws, and MoveFirst
  // brings back the first row.
  EXPECT_TRUE(rs.IsEOF());
  EXPECT_FALSE(rs.IsBOF());
  EXPECT_THROW(rs.Text("UsbDeviceID"), Error);
  rs.MoveFirst();
  EXPECT_EQ(rs.Text("UsbDeviceID"), "USB\\VID_0001&PID_0001\\ONE");
}

TEST_F(AdoTest, LookupIgnoresLetterCaseAndTakesQuotesLiterally) {
  auto conn = Connect();
  // The stored ID contains a single quote, which must be matched as part of the value.
  const std::string id = "USB\\VID_0781&PID_5567\\4C530001'X";
  AddDevice(*conn, id);
  AddDevice(*conn, id);  // nothing prevents a second copy
  EXPECT_EQ(CountWhere(*conn, id), 2);
  EXPECT_EQ(CountWhere(*conn, "usb\\vid_0781&pid_5567\\4c530001'x"), 2);
  // Equality apart from letter case: a prefix of the stored ID matches nothing.
  EXPECT_EQ(CountWhere(*conn, "USB\\VID_0781&PID_5567\\4C530001"), 0);
  // The value is compared as one whole string, so quote-laden text matches no row.
  EXPECT_EQ(CountWhere(*conn, "x' OR '1'='1"), 0);

  Recordset rs;
  // The column name is matched regardless of case too, and the row keeps the spelling it was
  // stored with.
  rs.Open(Source::Where("UsbInfo", "usbDeviceId", "usb\\vid_0781&pid_5567\\4c530001'x"), *conn);
  EXPECT_EQ(rs.Text("UsbDeviceID"), id) << "the stored spelling comes back";
}

TEST_F(AdoTest, UnknownTableOrColumnIsAnError) {
  auto conn = Connect();
  Recordset rs;
  // A quoted unknown column must fail rather than be read as a text constant matching nothing.
  const Source sources[] = {
      Source::Table("Nope"),
      Source::Table("Config\" --"),
      Source::Where("UsbInfo", "Nope", "Nope"),
      Source::Where("UsbInfo", "UsbDeviceID\" OR \"1", "x"),
  };
  for (const auto& source : sources) {
    EXPECT_THROW(rs.Open(source, *conn), Error) << source.table << "." << source.whereColumn;
    // A failed Open leaves the recordset closed.
    EXPECT_FALSE(rs.IsOpen());
  }
  rs.Open(Source::Table("Config"), *conn);
  EXPECT_THROW(rs.Update("Nope", "1"), Error);
  conn->Close();
  // A recordset whose connection was closed refuses updates.
  EXPECT_THROW(rs.Update("IsShowTray", "0"), Error) << "the connection is gone";
  Recordset closed;
  EXPECT_THROW(closed.Open(Source::Table("Config"), *conn), Error);
}

TEST_F(AdoTest, UpdateIsWrittenAtOnce) {
  auto writer = Connect();
  // A second connection, opened separately, to show that each Update reaches the file without
  // waiting for Close.
  auto reader = Connect();
  Recordset rs;
  rs.Open(Source::Table("Config"), *writer);
  rs.Update("isShowTray", "0");
  rs.Update("LogonHotKeyName", std::string_view{});  // an empty view may hold no pointer
  EXPECT_EQ(rs.Field("IsShowTray"), "0");

  Recordset other;
  other.Open(Source::Table("Config"), *reader);
  EXPECT_EQ(other.Field("IsShowTray"), "0");
  EXPECT_EQ(other.Field("LogonHotKeyName"), "") << "the empty text is stored, not NULL";
  EXPECT_EQ(other.Field("MainHotKeyName"), "Alt+Ctrl+Shift+F1") << "other columns untouched";
}

TEST_F(AdoTest, AddNewInsertsOnFirstUpdateAndLeavesOtherColumnsNull) {
  auto conn = Connect();
  Recordset rs;
  rs.Open(Source::Table("Config"), *conn);
  // The new row exists only in the recordset until its first Update, with every column NULL.
  rs.AddNew();
  EXPECT_EQ(rs.Field("IsShowTray"), std::nullopt);
  EXPECT_EQ(rs.RecordCount(), 1) << "not in the file before its first Update";
  rs.Update("IsShowTray", "1");
  rs.Update("IsExitLock", "1");  // the new row is current: this one updates it
  EXPECT_EQ(rs.RecordCount(), 2);
  rs.Close();

  rs.Open(Source::Table("Config"), *conn);
  ASSERT_EQ(rs.RecordCount(), 2);
  // The added row follows the delivered one.
  rs.MoveNext();
  EXPECT_EQ(rs.Field("IsShowTray"), "1");
  EXPECT_EQ(rs.Field("IsExitLock"), "1");
  EXPECT_EQ(rs.Field("PassWord"), std::nullopt);
  // Field gives nullopt for NULL, while Text gives an empty string.
  EXPECT_EQ(rs.Text("PassWord"), "");
}

TEST_F(AdoTest, DeleteRemovesTheCurrentRowFromTheFile) {
  auto conn = Connect();
  for (const char* id : {"A", "B", "C"}) AddDevice(*conn, id);
  Recordset rs;
  // "b" finds "B", since the lookup ignores letter case.
  rs.Open(Source::Where("UsbInfo", "UsbDeviceID", "b"), *conn);
  rs.Delete(adAffectCurrent);
  // After a delete the cursor stays on the removed row, so reading it or deleting it again throws.
  EXPECT_THROW(rs.Field("UsbDeviceID"), Error) << "the cursor stands on a deleted row";
  EXPECT_THROW(rs.Delete(), Error);
  EXPECT_EQ(rs.RecordCount(), 0);
  rs.Close();

  // A fresh connection sees only A and C, so the delete was written to the file.
  auto other = Connect();
  rs.Open(Source::Table("UsbInfo"), *other);
  std::vector<std::string> left;
  for (; !rs.IsEOF(); rs.MoveNext()) left.push_back(rs.Text("UsbDeviceID"));
  EXPECT_EQ(left, (std::vector<std::string>{"A", "C"}));

  // Deleting while walking skips the deleted rows.
  rs.MoveFirst();
  rs.Delete();
  rs.MoveNext();
  EXPECT_EQ(rs.Text("UsbDeviceID"), "C");
  rs.Delete();
  rs.MoveNext();
  EXPECT_TRUE(rs.IsEOF());
  // The first connection also sees the table empty after deletes made through the other one.
  EXPECT_TRUE(UsbInfoIsEmpty(*conn));
}

TEST_F(AdoTest, MovingBackOntoADeletedRowSkipsIt) {
  auto conn = Connect();
  for (const char* id : {"A", "B", "C"}) AddDevice(*conn, id);
  Recordset rs;
  rs.Open(Source::Table("UsbInfo"), *conn);
  // The cursor starts on A, so this removes the first row before any move.
  rs.Delete();  // A
  rs.MoveFirst();
  EXPECT_EQ(rs.Text("UsbDeviceID"), "B");
  rs.MoveNext();
  rs.Delete();  // C, the last row
  rs.MoveFirst();
  EXPECT_EQ(rs.Text("UsbDeviceID"), "B");
  rs.Delete();
  rs.MoveFirst();
  // With every row gone, MoveFirst ends at EOF rather than on a deleted row.
  EXPECT_TRUE(rs.IsEOF()) << "every row deleted: MoveFirst finds none";
  EXPECT_EQ(rs.RecordCount(), 0);
}

TEST_F(AdoTest, CreationRefusesExistingFilesUnlessReplacingAndLeavesNoDebris) {
  auto conn = Connect();
  AddDevice(*conn, "KEEP");
  // The connection is closed before the snapshot, so the file holds the added row.
  conn.reset();
  const std::string before = ReadBytes(path_);
  // Without the fourth argument, an existing file is refused and stays byte for byte the same.
  EXPECT_THROW(CreateDeliveredDatabase(path_, "tulperk", ""), Error);
  EXPECT_EQ(ReadBytes(path_), before);
  // Replacing is allowed here, but an empty database password is refused before the file is
  // touched.
  EXPECT_THROW(CreateDeliveredDatabase(path_, "", "", true), Error) << "empty password";
  EXPECT_EQ(ReadBytes(path_), before);
  // A missing folder is refused, and the listing shows that nothing else was created.
  EXPECT_THROW(CreateDeliveredDatabase((dir_ / "no" / "x.mdb").string(), "tulperk", ""), Error);
  EXPECT_EQ(Listing(dir_), std::set<std::string>{"UsbConfig.mdb"});

  // Replacing with password "other" leaves one file, refuses the old password, accepts the new one
  // and has an empty UsbInfo, so "KEEP" is gone.
  CreateDeliveredDatabase(path_, "other", "", true);
  EXPECT_EQ(Listing(dir_), std::set<std::string>{"UsbConfig.mdb"});
  std::unique_ptr<Connection> old;
  EXPECT_FALSE(ConnectDB(old, path_, "tulperk"));
  ASSERT_TRUE(ConnectDB(old, path_, "other"));
  EXPECT_TRUE(UsbInfoIsEmpty(*old));
}

}  // namespace
