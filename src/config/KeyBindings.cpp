#include "config/KeyBindings.h"

#include "config/ADO.h"
#include "config/Sqlite.h"

namespace varnok::config {

namespace {

constexpr std::string_view kCreate =
    "CREATE TABLE IF NOT EXISTS UsbKeyBinding "
    "(UsbDeviceID TEXT COLLATE NOCASE, CredentialID TEXT, PublicKey TEXT)";

bool HasTable(sqlite3* db) {
  sqlite::Statement s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  s.Bind(1, std::string_view("UsbKeyBinding"));
  return s.Step();
}

sqlite3* Handle(ado::Connection& connection) {
  if (!connection.IsOpen()) throw ado::Error("the database is not open");
  return connection.Handle();
}

KeyBinding Row(const sqlite::Statement& s) {
  KeyBinding b{s.Text(0), {}, {}};
  const auto id = FromHex(s.Text(1));
  const auto key = FromHex(s.Text(2));
  if (!id || !key || id->empty() || key->empty())
    throw ado::Error("UsbKeyBinding: the binding of " + b.deviceId + " is damaged");
  b.credentialId = *id;
  b.publicKey = *key;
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
                      "SELECT UsbDeviceID, CredentialID, PublicKey FROM UsbKeyBinding "
                      "WHERE UsbDeviceID = ?1 ORDER BY rowid DESC LIMIT 1");
  s.Bind(1, deviceId);
  if (!s.Step()) return std::nullopt;
  return Row(s);
}

std::vector<KeyBinding> ListKeyBindings(ado::Connection& connection) {
  sqlite3* db = Handle(connection);
  std::vector<KeyBinding> out;
  if (!HasTable(db)) return out;
  sqlite::Statement s(db,
                      "SELECT UsbDeviceID, CredentialID, PublicKey FROM UsbKeyBinding "
                      "ORDER BY rowid");
  while (s.Step()) out.push_back(Row(s));
  return out;
}

void StoreKeyBinding(ado::Connection& connection, const KeyBinding& binding) {
  sqlite3* db = Handle(connection);
  if (binding.credentialId.empty() || binding.publicKey.empty())
    throw ado::Error("a binding needs a credential id and a public key");
  ado::Transaction transaction(connection);
  sqlite::Statement(db, kCreate).Run();
  sqlite::Statement remove(db, "DELETE FROM UsbKeyBinding WHERE UsbDeviceID = ?1");
  remove.Bind(1, binding.deviceId);
  remove.Run();
  sqlite::Statement insert(
      db, "INSERT INTO UsbKeyBinding (UsbDeviceID, CredentialID, PublicKey) VALUES (?1, ?2, ?3)");
  insert.Bind(1, binding.deviceId);
  insert.Bind(2, ToHex(binding.credentialId));
  insert.Bind(3, ToHex(binding.publicKey));
  insert.Run();
  transaction.Commit();
}

void RemoveKeyBinding(ado::Connection& connection, std::string_view deviceId) {
  sqlite3* db = Handle(connection);
  if (!HasTable(db)) return;
  sqlite::Statement remove(db, "DELETE FROM UsbKeyBinding WHERE UsbDeviceID = ?1");
  remove.Bind(1, deviceId);
  remove.Run();
}

std::string ToHex(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 0xf];
  }
  return out;
}

std::optional<std::vector<uint8_t>> FromHex(std::string_view text) {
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
