/*
 * Reads and writes security-key bindings through the raw SQLite handle of an open ado::Connection,
 * using sqlite::Statement for every query. Readers first check that UsbKeyBinding exists and
 * select a literal 0 when the counter column is missing. Writers wrap their work in an
 * ado::Transaction and call PrepareTable first. Byte fields go to the file as upper-case hex
 * through ToHex, and Row turns them back through FromHex, throwing ado::Error for values it cannot
 * use.
 */
#include "config/KeyBindings.h"

#include "config/ADO.h"
#include "config/Sqlite.h"

#include <cstdint>

namespace varnok::config {

namespace {

constexpr std::string_view kCreate =
    "CREATE TABLE IF NOT EXISTS UsbKeyBinding "
    "(UsbDeviceID TEXT COLLATE NOCASE, CredentialID TEXT, PublicKey TEXT, "
    "SignCount INTEGER NOT NULL DEFAULT 0)";

bool HasTable(sqlite3* db) {
  // Any returned row means the table exists, so one Step answers the question.
  sqlite::Statement s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  s.Bind(1, std::string_view("UsbKeyBinding"));
  return s.Step();
}

bool HasCounter(sqlite3* db) {
  // One row for each column, its name second.
  sqlite::Statement s(db, "PRAGMA table_info(UsbKeyBinding)");
  while (s.Step())
    if (s.Text(1) == "SignCount") return true;
  return false;
}

// The table as this version writes it: made when missing, and given the counter's column when
// an older version made it.
void PrepareTable(sqlite3* db) {
  // This runs inside the caller's transaction, so a rolled-back store also drops a table or column
  // it has just added.
  sqlite::Statement(db, kCreate).Run();
  if (!HasCounter(db))
    sqlite::Statement(db,
                      "ALTER TABLE UsbKeyBinding ADD COLUMN SignCount INTEGER NOT NULL DEFAULT 0")
        .Run();
}

// The columns a binding is read from; an older table's missing counter reads as 0.
std::string SelectBindings(sqlite3* db) {
  // The trailing space lets callers append WHERE or ORDER BY directly. Selecting "0" keeps the
  // counter at index 3, so Row reads old and new tables alike.
  return std::string("SELECT UsbDeviceID, CredentialID, PublicKey, ") +
         (HasCounter(db) ? "SignCount" : "0") + " FROM UsbKeyBinding ";
}

sqlite3* Handle(ado::Connection& connection) {
  // A closed connection fails here as an ado::Error instead of passing a null handle on to SQLite.
  if (!connection.IsOpen()) throw ado::Error("the database is not open");
  return connection.Handle();
}

KeyBinding Row(const sqlite::Statement& s) {
  KeyBinding b{s.Text(0), {}, {}, 0};
  const auto id = FromHex(s.Text(1));
  const auto key = FromHex(s.Text(2));
  // An empty credential or key counts as damaged, matching what StoreKeyBinding refuses to write.
  if (!id || !key || id->empty() || key->empty())
    throw ado::Error("UsbKeyBinding: the binding of " + b.deviceId + " is damaged");
  b.credentialId = *id;
  b.publicKey = *key;
  const int64_t count = s.Int(3);
  // The column holds a 64-bit integer. For example, -1 or 4294967296 cannot be a uint32_t counter
  // and is reported as damaged.
  if (count < 0 || count > UINT32_MAX)
    throw ado::Error("UsbKeyBinding: the signature counter of " + b.deviceId + " is damaged");
  b.signCount = static_cast<uint32_t>(count);
  return b;
}

int Digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<KeyBinding> FindKeyBinding(ado::Connection& connection, std::string_view deviceId) {
  sqlite3* db = Handle(connection);
  if (!HasTable(db)) return std::nullopt;
  sqlite::Statement s(db,
                      SelectBindings(db) + "WHERE UsbDeviceID = ?1 ORDER BY rowid DESC LIMIT 1");
  s.Bind(1, deviceId);
  if (!s.Step()) return std::nullopt;
  return Row(s);
}

std::vector<KeyBinding> ListKeyBindings(ado::Connection& connection) {
  sqlite3* db = Handle(connection);
  std::vector<KeyBinding> out;
  if (!HasTable(db)) return out;
  sqlite::Statement s(db, SelectBindings(db) + "ORDER BY rowid");
  while (s.Step()) out.push_back(Row(s));
  return out;
}

void StoreKeyBinding(ado::Connection& connection, const KeyBinding& binding) {
  sqlite3* db = Handle(connection);
  // Checked before the transaction begins, so a refused binding neither takes the write lock nor
  // creates the table.
  if (binding.credentialId.empty() || binding.publicKey.empty())
    throw ado::Error("a binding needs a credential id and a public key");
  ado::Transaction transaction(connection);
  PrepareTable(db);
  // The delete and insert share one transaction, so the old binding is removed only if the new one
  // is written.
  sqlite::Statement remove(db, "DELETE FROM UsbKeyBinding WHERE UsbDeviceID = ?1");
  remove.Bind(1, binding.deviceId);
  remove.Run();
  sqlite::Statement insert(db,
                           "INSERT INTO UsbKeyBinding (UsbDeviceID, CredentialID, PublicKey, "
                           "SignCount) VALUES (?1, ?2, ?3, ?4)");
  insert.Bind(1, binding.deviceId);
  insert.Bind(2, ToHex(binding.credentialId));
  insert.Bind(3, ToHex(binding.publicKey));
  insert.Bind(4, static_cast<int64_t>(binding.signCount));
  insert.Run();
  transaction.Commit();
}

void StoreKeyCounter(ado::Connection& connection, std::string_view deviceId, uint32_t signCount) {
  sqlite3* db = Handle(connection);
  if (!HasTable(db)) return;
  ado::Transaction transaction(connection);
  PrepareTable(db);
  sqlite::Statement update(db, "UPDATE UsbKeyBinding SET SignCount = ?2 WHERE UsbDeviceID = ?1");
  update.Bind(1, deviceId);
  update.Bind(2, static_cast<int64_t>(signCount));
  // For a device with no row the update changes nothing, and no row is inserted.
  update.Run();
  transaction.Commit();
}

bool CounterAdvances(uint32_t stored, uint32_t answered) {
  // Stored 5 and answered 5 gives false. Stored 0 and answered 0 gives true. Stored 3 and answered
  // 0 gives false.
  return answered > stored || (stored == 0 && answered == 0);
}

void RemoveKeyBinding(ado::Connection& connection, std::string_view deviceId) {
  sqlite3* db = Handle(connection);
  if (!HasTable(db)) return;
  sqlite::Statement remove(db, "DELETE FROM UsbKeyBinding WHERE UsbDeviceID = ?1");
  remove.Bind(1, deviceId);
  // A single statement, so no transaction is needed.
  remove.Run();
}

std::string ToHex(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    // For example, the bytes {0x0A, 0xFF} become "0AFF".
    out += kDigits[b >> 4];
    out += kDigits[b & 0xf];
  }
  return out;
}

std::optional<std::vector<uint8_t>> FromHex(std::string_view text) {
  // Digits of either case are accepted, so "0aff" gives {0x0A, 0xFF}. An empty text gives an empty
  // vector.
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = Digit(text[i]), lo = Digit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  return out;
}

}  // namespace varnok::config
