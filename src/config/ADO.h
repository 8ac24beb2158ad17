// The database module: one connection and recordsets over the encrypted configuration file.
// Recordsets follow the protocol the rest of the program uses: open on a source, BOF/EOF,
// fields by name (letter case ignored), MoveFirst/MoveNext, Update written at once,
// AddNew, Delete, Close. Every provider failure is thrown as ado::Error.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace varnok::ado {

// What kind of failure an Error is: the program tells a file it cannot use at the moment
// from one whose content is broken.
enum class Fault {
  Damaged,     // not a database, a wrong key, a missing table or row, any other failure
  Busy,        // another process holds the file locked beyond the lock time-out
  Unwritable,  // the file or its folder became read-only, or the file was removed or replaced
};

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& what, Fault fault = Fault::Damaged)
      : std::runtime_error(what), fault_(fault) {}
  Fault GetFault() const { return fault_; }
  // True when the file may well be whole and only cannot be used now.
  bool IsTransient() const { return fault_ != Fault::Damaged; }

 private:
  Fault fault_;
};

// Cursor and lock types and the option value the program passes, the provider's numbers.
inline constexpr int adOpenStatic = 3;
inline constexpr int adLockOptimistic = 3;
inline constexpr int adUseClient = 3;
inline constexpr int adAffectCurrent = 1;

// The two parts of a connection string the provider reads; values may be quoted
// ('...' or "..." with the quote doubled inside).
struct ConnectionString {
  std::string databasePassword;  // "Jet OLEDB:Database Password"
  std::string dataSource;        // "data source"
  // Throws Error when a part is missing.
  static ConnectionString Parse(std::string_view text);
  // Builds the text, quoting a value only where it needs it.
  static std::string Build(std::string_view databasePassword, std::string_view dataSource);
};

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int CursorLocation = adUseClient;
  int CommandTimeout = 30;  // seconds; no statement waits longer for another process's lock
  // Milliseconds a statement waits for another process's lock on the file before it fails
  // as busy. Short, as the user interface waits meanwhile.
  int LockTimeout = 2000;
  std::string ConnectionString;

  // Opens the file named by the connection string with its password, and proves the
  // password by reading the schema. Never creates the file. Throws Error.
  void Open();
  void Close();
  bool IsOpen() const { return db_ != nullptr; }

  // A transaction over the writes that follow: BeginTrans takes the file's write lock at
  // once (waiting for it as a statement does), so a busy file fails before anything is
  // written; CommitTrans makes every write of it durable together, RollbackTrans drops them.
  void BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const;
  sqlite3* Handle() const { return db_.get(); }

 private:
  struct CloseHandle {
    void operator()(sqlite3* db) const;
  };
  std::unique_ptr<sqlite3, CloseHandle> db_;
};

// What a recordset is opened on: a whole table, or the rows of a table whose column
// equals a value. The value is always bound as a parameter, never pasted into SQL.
struct Source {
  std::string table;
  std::string whereColumn;  // empty: every row
  std::string whereValue;
  static Source Table(std::string_view table) { return {std::string(table), {}, {}}; }
  static Source Where(std::string_view table, std::string_view column, std::string_view value) {
    return {std::string(table), std::string(column), std::string(value)};
  }
};

// A static recordset: the rows are read at Open; changes are written to the file at once.
class Recordset {
 public:
  Recordset();
  ~Recordset();
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  void Open(const Source& source, Connection& connection, int cursorType = adOpenStatic,
            int lockType = adLockOptimistic, int options = -1);
  void Close();
  bool IsOpen() const;

  // BOF and EOF of the protocol; EOF itself is a macro of the C library.
  bool IsBOF() const;
  bool IsEOF() const;
  long RecordCount() const;
  void MoveFirst();
  void MoveNext();

  // The current row's column, found ignoring letter case. nullopt for NULL.
  // Throws Error for an unknown column or when there is no current row.
  std::optional<std::string> Field(std::string_view column) const;
  // The same, with NULL read as the empty text.
  std::string Text(std::string_view column) const;

  // Writes one column of the current row (or, after AddNew, inserts the new row).
  void Update(std::string_view column, std::string_view value);
  // Starts a new row; the next Update inserts it.
  void AddNew();
  // Deletes the current row from the file.
  void Delete(int affect = adAffectCurrent);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One transaction as a scope: begun at construction, rolled back at destruction unless
// Commit ran. A connection closed meanwhile has dropped it already.
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  Connection& connection_;
  bool done_ = false;
};

// A connection set up as ConnectDB sets it up, opened on the file at `path`. Throws Error,
// whose text says why (for tools that must tell the user).
std::unique_ptr<Connection> OpenDatabase(std::string_view path, std::string_view databasePassword);

// Opens `AdoConn` on the file at `path` with the database password. False on any failure,
// and `AdoConn` is then left empty.
bool ConnectDB(std::unique_ptr<Connection>& AdoConn, std::string_view path,
               std::string_view databasePassword);

// True when the table UsbInfo has no row. Uses a recordset of its own. Throws Error.
bool UsbInfoIsEmpty(Connection& connection);

}  // namespace varnok::ado
