#include "config/Sqlite.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <thread>

#include "config/ADO.h"
#include "config/KeyDerivation.h"
#include "config/Wipe.h"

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

// SQLCipher 3 keys a file with PBKDF2-HMAC-SHA1 of the password and the salt in the file's
// first bytes, into an AES-256 key.
constexpr size_t kSaltBytes = 16;
constexpr size_t kKeyBytes = 32;

// The salt of an existing file, read through the library's own open file; nothing for a new
// (empty) file, whose salt the library makes when it first writes.
std::optional<std::array<unsigned char, kSaltBytes>> FileSalt(sqlite3* db) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      file == nullptr || file->pMethods == nullptr)
    return std::nullopt;
  std::array<unsigned char, kSaltBytes> salt{};
  if (file->pMethods->xRead(file, salt.data(), kSaltBytes, 0) != SQLITE_OK) return std::nullopt;
  return salt;
}

// A text the library may take as a ready key (x'...' with the key's bytes in hex, perhaps
// followed by a salt's) rather than as a password.
bool IsRawKey(std::string_view key) {
  const bool rawSize =
      key.size() == kKeyBytes * 2 + 3 || key.size() == (kKeyBytes + kSaltBytes) * 2 + 3;
  return rawSize && key.starts_with("x'") && key.ends_with("'");
}

// What the library derives a file's key from, besides the password.
struct KeyInputs {
  std::array<unsigned char, kSaltBytes> salt{};
  int iterations = 0;
};

// The inputs of the key the library would derive for this connection from the password;
// nothing when that is not sure to be the library's key (another major version, a new file,
// a password that is itself a raw key, ...): the library derives it then.
std::optional<KeyInputs> InputsOf(sqlite3* db, std::string_view version,
                                  std::string_view password) {
  if (!version.starts_with("3.") || IsRawKey(password)) return std::nullopt;
  Statement rounds(db, "PRAGMA cipher_default_kdf_iter");
  const int64_t iterations = rounds.Step() ? rounds.Int(0) : 0;
  const auto salt = FileSalt(db);
  if (iterations <= 0 || iterations > INT_MAX || !salt) return std::nullopt;
  return KeyInputs{*salt, static_cast<int>(iterations)};
}

std::string CipherVersion(sqlite3* db) {
  Statement query(db, "PRAGMA cipher_version");
  return query.Step() ? query.Text(0) : std::string();
}

// A key derived on a thread of its own while the start goes on. The thread writes only
// `inputs` and `key`, and only before it is joined; everything else is the starting thread's.
struct KeyAhead {
  std::string password;
  KeyInputs inputs;  // iterations 0: nothing derived
  std::array<unsigned char, kKeyBytes> key{};
  std::thread thread;

  ~KeyAhead() {
    if (thread.joinable()) thread.join();
    secret::Wipe(password);
    OPENSSL_cleanse(key.data(), key.size());
  }
};

std::unique_ptr<KeyAhead>& PendingKey() {
  // OpenSSL cleans up at the exit, in the reverse order of what registered for it: set up
  // first, it cleans up only after a derivation still running at the exit has been joined.
  [[maybe_unused]] static const bool crypto = OPENSSL_init_crypto(0, nullptr) == 1;
  static std::unique_ptr<KeyAhead> pending;
  return pending;
}

// Reads the file's first page with the key, on the thread's own connection: the library's
// first use of its cipher and digest (OpenSSL looks each algorithm up once per process) is
// then done beside the start too. Whether it reads is the opening's to find out.
void ReadFirstPage(sqlite3* db, std::span<const unsigned char> key) noexcept {
  std::string raw = RawKey(key);
  if (sqlite3_key_v2(db, "main", raw.data(), static_cast<int>(raw.size())) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr) ==
        SQLITE_OK)
      sqlite3_step(stmt);
    sqlite3_finalize(stmt);
  }
  secret::Wipe(raw);
}

// The thread's work: the salt and the rounds through a read-only connection of its own,
// then the key. Any failure leaves nothing derived, and the opening derives as before.
void DeriveAhead(KeyAhead& ahead, const std::string& path) noexcept {
  try {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    Database db(raw);
    if (rc != SQLITE_OK) return;
    const auto inputs = InputsOf(db.get(), CipherVersion(db.get()), ahead.password);
    if (!inputs) return;
    Pbkdf2HmacSha1(ahead.password, inputs->salt, inputs->iterations, ahead.key);
    ahead.inputs = *inputs;
    ReadFirstPage(db.get(), ahead.key);
  } catch (...) {
    ahead.inputs.iterations = 0;
  }
}

// Waits for a key derived ahead and hands it over when it was derived from these inputs.
// Taken or not, the one derived ahead is wiped: a later opening derives its own.
bool TakeKeyAhead(std::string_view password, const KeyInputs& inputs,
                  std::span<unsigned char> key) {
  const std::unique_ptr<KeyAhead> ahead = std::move(PendingKey());
  if (!ahead) return false;
  ahead->thread.join();
  const bool same = ahead->inputs.iterations == inputs.iterations &&
                    ahead->inputs.salt == inputs.salt && ahead->password == password;
  if (same) std::copy(ahead->key.begin(), ahead->key.end(), key.begin());
  return same;
}

// Keys the connection with the key the library would derive from the password, derived here
// in a fraction of the library's time (or ahead, beside the start). False when that is not
// sure to be the library's key: the library derives it then.
bool KeyDerivedHere(sqlite3* db, std::string_view version, std::string_view password) {
  const auto inputs = InputsOf(db, version, password);
  if (!inputs) return false;
  std::array<unsigned char, kKeyBytes> key{};
  if (!TakeKeyAhead(password, *inputs, key))
    Pbkdf2HmacSha1(password, inputs->salt, inputs->iterations, key);
  std::string raw = RawKey(key);
  OPENSSL_cleanse(key.data(), key.size());
  const int rc = sqlite3_key_v2(db, "main", raw.data(), static_cast<int>(raw.size()));
  secret::Wipe(raw);
  return rc == SQLITE_OK;
}

}  // namespace

std::string RawKey(std::span<const unsigned char> key) {
  constexpr char kHex[] = "0123456789abcdef";
  // One buffer of the final size: a string that grew would leave each smaller buffer, with
  // part of the key in it, freed without a wipe.
  std::string text;
  text.reserve(key.size() * 2 + 3);
  text += "x'";
  for (unsigned char b : key) {
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  text += '\'';
  return text;
}

Database OpenKeyed(const std::string& path, std::string_view password) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  Database db(raw);
  if (rc != SQLITE_OK) {
    throw ado::Error(path + ": " + (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)),
                     db ? FaultOf(sqlite3_extended_errcode(db.get())) : FaultOf(rc));
  }
  // A plain library would accept the key silently and read and write the file in clear.
  const std::string version = CipherVersion(db.get());
  if (version.empty()) {
    throw ado::Error("the database library does not encrypt (not linked against SQLCipher)");
  }
  if (KeyDerivedHere(db.get(), version, password)) return db;
  // The key goes in as bytes: a password pasted into a PRAGMA would need quoting and could
  // end up in a log of statements.
  if (sqlite3_key_v2(db.get(), "main", password.data(), static_cast<int>(password.size())) !=
      SQLITE_OK) {
    throw ado::Error(path + ": " + sqlite3_errmsg(db.get()));
  }
  return db;
}

void DeriveKeyAhead(const std::string& path, std::string_view password) {
  std::unique_ptr<KeyAhead>& pending = PendingKey();
  pending.reset();
  auto ahead = std::make_unique<KeyAhead>();
  ahead->password = password;
  ahead->thread = std::thread(DeriveAhead, std::ref(*ahead), path);
  pending = std::move(ahead);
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
