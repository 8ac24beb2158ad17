#include "config/ADO.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "config/Sqlite.h"

namespace varnok::ado {

namespace {

using sqlite::QuoteIdentifier;
using sqlite::Statement;

constexpr std::string_view kProvider = "provider=Microsoft.Jet.OLEDB.4.0";
constexpr std::string_view kPasswordKey = "Jet OLEDB:Database Password";
constexpr std::string_view kSourceKey = "data source";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return Lower(x) == Lower(y); });
}

// Reads the value that starts at text[i] (just after '=') and leaves i on the ';' that ends
// it, or at the end of the text.
std::string ReadValue(std::string_view text, size_t& i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i == text.size() || (text[i] != '\'' && text[i] != '"')) {
    const size_t end = std::min(text.find(';', i), text.size());
    std::string value(Trim(text.substr(i, end - i)));
    i = end;
    return value;
  }
  const char quote = text[i++];
  std::string value;
  for (;;) {
    if (i == text.size()) throw Error("connection string: a quoted value is not closed");
    if (text[i] == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) {
        value += quote;
        i += 2;
        continue;
      }
      ++i;
      break;
    }
    value += text[i++];
  }
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i < text.size() && text[i] != ';') {
    throw Error("connection string: text follows a quoted value");
  }
  return value;
}

std::string QuoteValue(std::string_view value) {
  const bool plain =
      value.find_first_of(";'\"") == std::string_view::npos && Trim(value).size() == value.size();
  if (plain) return std::string(value);
  // Prefer the quote the value does not hold, so nothing needs doubling.
  const char quote =
      value.find('"') != std::string_view::npos && value.find('\'') == std::string_view::npos ? '\''
                                                                                              : '"';
  std::string out(1, quote);
  for (char c : value) {
    if (c == quote) out += quote;
    out += c;
  }
  out += quote;
  return out;
}

}  // namespace

// --- ConnectionString ---------------------------------------------------------------

ConnectionString ConnectionString::Parse(std::string_view text) {
  std::optional<std::string> password;
  std::optional<std::string> source;
  size_t i = 0;
  while (i < text.size()) {
    const size_t eq = text.find_first_of("=;", i);
    if (eq == std::string_view::npos || text[eq] == ';') {
      const size_t end = std::min(eq, text.size());
      if (!Trim(text.substr(i, end - i)).empty()) {
        throw Error("connection string: a part has no '='");
      }
      i = end + 1;
      continue;
    }
    const std::string_view key = Trim(text.substr(i, eq - i));
    i = eq + 1;
    std::string value = ReadValue(text, i);
    ++i;  // past the ';'
    if (SameIgnoringCase(key, kPasswordKey)) {
      password = std::move(value);
    } else if (SameIgnoringCase(key, kSourceKey)) {
      source = std::move(value);
    }
  }
  if (!password) throw Error("connection string: no database password");
  if (!source) throw Error("connection string: no data source");
  return {std::move(*password), std::move(*source)};
}

std::string ConnectionString::Build(std::string_view databasePassword,
                                    std::string_view dataSource) {
  std::string text(kProvider);
  text += ';';
  text += kPasswordKey;
  text += '=';
  text += QuoteValue(databasePassword);
  text += ';';
  text += kSourceKey;
  text += '=';
  text += QuoteValue(dataSource);
  return text;
}

// --- Connection ---------------------------------------------------------------------

void Connection::CloseHandle::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}

Connection::Connection() = default;
Connection::~Connection() = default;

void Connection::Open() {
  if (db_) throw Error("the connection is already open");
  const auto parts = ado::ConnectionString::Parse(ConnectionString);
  // The library writes a file keyed with nothing in clear, settings and password included.
  if (parts.databasePassword.empty()) throw Error("an empty database password is refused");
  sqlite::Database db = sqlite::OpenKeyed(parts.dataSource, parts.databasePassword);
  const int64_t ms = std::clamp<int64_t>(
      std::min(int64_t{CommandTimeout} * 1000, int64_t{LockTimeout}), 0, INT_MAX);
  sqlite3_busy_timeout(db.get(), static_cast<int>(ms));
  // Any key is accepted at open; only the first read of the file proves it. A wrong key and
  // a file that is no database both fail here, and nothing has been written.
  try {
    Statement schema(db.get(), "SELECT count(*) FROM sqlite_master");
    schema.Step();
    if (schema.Int(0) == 0) throw Error("the file holds no tables");
  } catch (const Error& e) {
    throw Error(parts.dataSource + ": " + e.what(), e.GetFault());
  }
  db_.reset(db.release());
}

void Connection::Close() {
  db_.reset();
}

namespace {

sqlite3* OpenHandle(const Connection& connection) {
  if (!connection.IsOpen()) throw Error("the connection is closed");
  return connection.Handle();
}

}  // namespace

void Connection::BeginTrans() {
  sqlite3* db = OpenHandle(*this);
  // Writes would go to a file that no longer has the name: lost at the end of the program.
  int moved = 0;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved) {
    throw Error("the database file was removed or replaced since it was opened", Fault::Unwritable);
  }
  // IMMEDIATE: a deferred transaction would take the write lock at its first write, and a
  // reader holding the file then makes it fail at once instead of waiting.
  Statement(db, "BEGIN IMMEDIATE").Run();
}

void Connection::CommitTrans() {
  sqlite3* db = OpenHandle(*this);
  try {
    Statement(db, "COMMIT").Run();
  } catch (const Error&) {
    // A commit that failed (busy, disk full) leaves the transaction open: drop it, so the
    // file keeps its old values and the connection stays usable.
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void Connection::RollbackTrans() {
  sqlite3* db = OpenHandle(*this);
  // The library may have rolled back by itself already (after an I/O error, for one).
  if (!sqlite3_get_autocommit(db)) Statement(db, "ROLLBACK").Run();
}

bool Connection::InTransaction() const {
  return db_ && !sqlite3_get_autocommit(db_.get());
}

// --- Transaction --------------------------------------------------------------------

Transaction::Transaction(Connection& connection) : connection_(connection) {
  connection_.BeginTrans();
}

Transaction::~Transaction() {
  if (done_ || !connection_.InTransaction()) return;
  try {
    connection_.RollbackTrans();
  } catch (const Error&) {
    // Nothing is left to do: closing the connection drops the transaction too.
  }
}

void Transaction::Commit() {
  done_ = true;
  connection_.CommitTrans();
}

// --- Recordset ----------------------------------------------------------------------

namespace {

struct Row {
  int64_t rowid = 0;
  std::vector<std::optional<std::string>> values;
  bool deleted = false;
  bool pending = false;  // started by AddNew, not in the file until its first Update
};

}  // namespace

struct Recordset::Impl {
  Connection* connection = nullptr;
  std::string table;
  std::vector<std::string> columns;
  std::vector<Row> rows;
  size_t pos = 0;
  bool bof = true;
  bool eof = true;

  size_t Column(std::string_view name) const {
    for (size_t c = 0; c < columns.size(); ++c) {
      if (SameIgnoringCase(columns[c], name)) return c;
    }
    throw Error("no such column: " + table + "." + std::string(name));
  }

  const Row& Current() const {
    if (bof || eof) throw Error("no current row: BOF or EOF is true");
    if (rows[pos].deleted) throw Error("the current row has been deleted");
    return rows[pos];
  }
  Row& Current() { return const_cast<Row&>(std::as_const(*this).Current()); }

  sqlite3* Db() const { return OpenHandle(*connection); }

  // A row started by AddNew and never written is forgotten when the cursor leaves it.
  void DropPending() {
    if (!rows.empty() && rows.back().pending) rows.pop_back();
  }

  void MoveTo(size_t from) {
    pos = from;
    while (pos < rows.size() && rows[pos].deleted) ++pos;
    eof = pos >= rows.size();
    if (eof) pos = rows.size();
  }
};

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

void Recordset::Open(const Source& source, Connection& connection, int /*cursorType*/,
                     int /*lockType*/, int /*options*/) {
  // Only the static, optimistic recordset the program uses is offered; every open is one.
  if (impl_) throw Error("the recordset is already open");
  auto impl = std::make_unique<Impl>();
  impl->connection = &connection;
  impl->table = source.table;
  sqlite3* db = impl->Db();

  const std::string from = "SELECT rowid, * FROM " + QuoteIdentifier(source.table);
  Statement all(db, from + " ORDER BY rowid");  // fails on a missing table
  for (int c = 1; c < all.ColumnCount(); ++c) impl->columns.push_back(all.ColumnName(c));

  std::optional<Statement> where;
  if (!source.whereColumn.empty()) {
    // Checked here: the library reads an unknown name in double quotes as a text constant
    // and would compare the value with the name instead of failing.
    const std::string& column = impl->columns[impl->Column(source.whereColumn)];
    where.emplace(db, from + " WHERE " + QuoteIdentifier(column) + " = ?1 ORDER BY rowid");
    where->Bind(1, source.whereValue);
  }
  Statement& read = where ? *where : all;
  while (read.Step()) {
    Row row;
    row.rowid = read.Int(0);
    for (int c = 1; c <= static_cast<int>(impl->columns.size()); ++c) {
      row.values.push_back(read.IsNull(c) ? std::nullopt : std::optional(read.Text(c)));
    }
    impl->rows.push_back(std::move(row));
  }
  impl->MoveTo(0);
  impl->bof = impl->eof;
  impl_ = std::move(impl);
}

void Recordset::Close() {
  impl_.reset();
}

bool Recordset::IsOpen() const {
  return impl_ != nullptr;
}

namespace {

template <class T>
T& Opened(const std::unique_ptr<T>& impl) {
  if (!impl) throw Error("the recordset is closed");
  return *impl;
}

}  // namespace

bool Recordset::IsBOF() const {
  return Opened(impl_).bof;
}

bool Recordset::IsEOF() const {
  return Opened(impl_).eof;
}

long Recordset::RecordCount() const {
  const auto& rows = Opened(impl_).rows;
  return std::ranges::count_if(rows, [](const Row& r) { return !r.deleted && !r.pending; });
}

void Recordset::MoveFirst() {
  Impl& s = Opened(impl_);
  s.DropPending();
  s.MoveTo(0);
  s.bof = s.eof;
}

void Recordset::MoveNext() {
  Impl& s = Opened(impl_);
  if (s.eof) throw Error("MoveNext: EOF is already true");
  s.DropPending();
  s.MoveTo(s.pos + 1);
  s.bof = false;
}

std::optional<std::string> Recordset::Field(std::string_view column) const {
  const Impl& s = Opened(impl_);
  return s.Current().values[s.Column(column)];
}

std::string Recordset::Text(std::string_view column) const {
  return Field(column).value_or(std::string());
}

void Recordset::Update(std::string_view column, std::string_view value) {
  Impl& s = Opened(impl_);
  const size_t c = s.Column(column);
  Row& row = s.Current();
  sqlite3* db = s.Db();
  const std::string table = QuoteIdentifier(s.table);
  const std::string name = QuoteIdentifier(s.columns[c]);
  if (row.pending) {
    Statement insert(db, "INSERT INTO " + table + " (" + name + ") VALUES (?1)");
    insert.Bind(1, value);
    insert.Run();
    row.rowid = sqlite3_last_insert_rowid(db);
    row.pending = false;
  } else {
    Statement update(db, "UPDATE " + table + " SET " + name + " = ?1 WHERE rowid = ?2");
    update.Bind(1, value);
    update.Bind(2, row.rowid);
    update.Run();
    if (sqlite3_changes(db) == 0) throw Error("the row is no longer in the table " + s.table);
  }
  row.values[c] = std::string(value);
}

void Recordset::AddNew() {
  Impl& s = Opened(impl_);
  s.Db();
  s.DropPending();
  s.rows.push_back(Row{0, std::vector<std::optional<std::string>>(s.columns.size()), false, true});
  s.pos = s.rows.size() - 1;
  s.bof = s.eof = false;
}

void Recordset::Delete(int affect) {
  Impl& s = Opened(impl_);
  if (affect != adAffectCurrent) throw Error("Delete: only the current row can be deleted");
  Row& row = s.Current();
  if (row.pending) {
    s.DropPending();
    s.MoveTo(s.rows.size());
    return;
  }
  sqlite3* db = s.Db();
  Statement erase(db, "DELETE FROM " + QuoteIdentifier(s.table) + " WHERE rowid = ?1");
  erase.Bind(1, row.rowid);
  erase.Run();
  if (sqlite3_changes(db) == 0) throw Error("the row is no longer in the table " + s.table);
  row.deleted = true;  // the cursor stays on it until it moves, as the provider's does
}

// --- module routines ----------------------------------------------------------------

std::unique_ptr<Connection> OpenDatabase(std::string_view path, std::string_view databasePassword) {
  auto connection = std::make_unique<Connection>();
  connection->CursorLocation = adUseClient;
  connection->CommandTimeout = 10;
  connection->ConnectionString = ConnectionString::Build(databasePassword, path);
  connection->Open();
  return connection;
}

bool ConnectDB(std::unique_ptr<Connection>& AdoConn, std::string_view path,
               std::string_view databasePassword) {
  AdoConn.reset();
  try {
    AdoConn = OpenDatabase(path, databasePassword);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool UsbInfoIsEmpty(Connection& connection) {
  Recordset rs;
  rs.Open(Source::Table("UsbInfo"), connection);
  return rs.IsBOF();
}

}  // namespace varnok::ado
