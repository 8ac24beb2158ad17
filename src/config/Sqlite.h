// The handles of the encrypted database library, wrapped so that every early return or
// throw releases them. Shared by the recordset layer and the creation of new files.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace varnok::sqlite {

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

// Opens an existing file for reading and writing (never creates one), keys it with the
// password bytes and checks that the library really encrypts. Throws ado::Error.
Database OpenKeyed(const std::string& path, std::string_view password);

// Starts deriving the key of the existing file at `path` from `password` on a thread of its
// own, so that the derivation overlaps the rest of the start. The next OpenKeyed takes that
// key (waiting for the thread) when the password, the file's salt and the rounds are the
// same, and derives its own otherwise. The thread reads the salt through a read-only
// connection of its own and shares nothing else; the key is wiped once taken or refused.
void DeriveKeyAhead(const std::string& path, std::string_view password);

// The key's bytes as the library takes a ready key: x'...' with the bytes in hex. Built in one
// buffer of its final size, so no partial copy of the key is left freed behind it.
std::string RawKey(std::span<const unsigned char> key);

// "name" with every " doubled: a table or column name can never end the identifier.
std::string QuoteIdentifier(std::string_view name);

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);  // throws ado::Error with the library's text

  void Bind(int index, std::string_view text);
  void Bind(int index, int64_t value);
  // True while there is a row; false when the statement is done. Throws ado::Error.
  bool Step();
  // Runs a statement that returns no rows.
  void Run() {
    while (Step()) {
    }
  }

  int ColumnCount() const { return sqlite3_column_count(stmt_.get()); }
  std::string ColumnName(int column) const { return sqlite3_column_name(stmt_.get(), column); }
  bool IsNull(int column) const { return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL; }
  std::string Text(int column) const;
  int64_t Int(int column) const { return sqlite3_column_int64(stmt_.get(), column); }

 private:
  struct Finalize {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
  };
  sqlite3* db_;
  std::unique_ptr<sqlite3_stmt, Finalize> stmt_;
};

}  // namespace varnok::sqlite
