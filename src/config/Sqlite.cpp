#include "config/Sqlite.h"

#include "config/ADO.h"

namespace varnok::sqlite {

namespace {

ado::Fault FaultOf(int code) {
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ado::Fault::Busy;
    // A read-only file or folder, a file removed or replaced while open (READONLY_DBMOVED),
    // a journal that cannot be created, a full disk: the content itself is not at fault.
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_FULL:
      return ado::Fault::Unwritable;
    default:
      return ado::Fault::Damaged;
  }
}

[[noreturn]] void Fail(sqlite3* db) {
  const int code = sqlite3_extended_errcode(db);
  std::string text = sqlite3_errmsg(db);
  // The library names the journal it could not create as "unable to open database file".
  if ((code & 0xff) == SQLITE_CANTOPEN || (code & 0xff) == SQLITE_READONLY)
    text += " (the file or its folder is read-only)";
  throw ado::Error(text, FaultOf(code));
}

}  // namespace

Database OpenKeyed(const std::string& path, std::string_view password) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  Database db(raw);
  if (rc != SQLITE_OK) {
    throw ado::Error(path + ": " + (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)),
                     db ? FaultOf(sqlite3_extended_errcode(db.get())) : FaultOf(rc));
  }
  // The key goes in as bytes: a password pasted into a PRAGMA would need quoting and could
  // end up in a log of statements.
  if (sqlite3_key_v2(db.get(), "main", password.data(), static_cast<int>(password.size())) !=
      SQLITE_OK) {
    throw ado::Error(path + ": " + sqlite3_errmsg(db.get()));
  }
  // A plain library accepts the key silently and would read and write the file in clear.
  Statement version(db.get(), "PRAGMA cipher_version");
  if (!version.Step() || version.Text(0).empty()) {
    throw ado::Error("the database library does not encrypt (not linked against SQLCipher)");
  }
  return db;
}

std::string QuoteIdentifier(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) throw ado::Error("a name holds a NUL character");
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  stmt_.reset(raw);
  if (rc != SQLITE_OK) Fail(db);
}

void Statement::Bind(int index, std::string_view text) {
  // An empty view may carry no pointer, which the library would bind as NULL.
  const char* data = text.data() ? text.data() : "";
  if (sqlite3_bind_text(stmt_.get(), index, data, static_cast<int>(text.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    Fail(db_);
  }
}

void Statement::Bind(int index, int64_t value) {
  if (sqlite3_bind_int64(stmt_.get(), index, value) != SQLITE_OK) Fail(db_);
}

bool Statement::Step() {
  const int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Fail(db_);
}

std::string Statement::Text(int column) const {
  const auto* text = sqlite3_column_text(stmt_.get(), column);
  const int size = sqlite3_column_bytes(stmt_.get(), column);
  return text ? std::string(reinterpret_cast<const char*>(text), size) : std::string();
}

}  // namespace varnok::sqlite
