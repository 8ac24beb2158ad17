// The database key derived by the program itself: PBKDF2-HMAC-SHA1 against published
// vectors and OpenSSL's own, and the files the library keyed opening with it.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "config/ADO.h"
#include "config/KeyDerivation.h"
#include "config/Schema.h"
#include "config/Sqlite.h"
#include "support/TempFolder.h"

namespace {

using varnok::sqlite::Pbkdf2HmacSha1;

std::vector<unsigned char> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

std::string Hex(const std::vector<unsigned char>& bytes) {
  std::string out;
  constexpr char kHex[] = "0123456789abcdef";
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::vector<unsigned char> Derived(std::string_view password, std::string_view salt, int rounds,
                                   size_t size) {
  std::vector<unsigned char> out(size);
  Pbkdf2HmacSha1(password, Bytes(salt), rounds, out);
  return out;
}

TEST(KeyDerivation, MatchesThePublishedVectors) {
  // RFC 6070.
  struct Case {
    std::string password, salt;
    int rounds;
    size_t size;
    const char* hex;
  } cases[] = {
      {"password", "salt", 1, 20, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
      {"password", "salt", 2, 20, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
      {"password", "salt", 4096, 20, "4b007901b765489abead49d926f721d065a429c1"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16,
       "56fa6aa75548099dcc37d7f03425e0c3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Hex(Derived(c.password, c.salt, c.rounds, c.size)), c.hex)
        << c.password << " " << c.rounds;
}

TEST(KeyDerivation, MatchesOpenSslForLongPasswordsAndKeys) {
  // Longer than a SHA-1 block (the key is hashed first), empty, and keys of several blocks.
  const std::string passwords[] = {std::string(65, 'k'), std::string(200, 'z'), "", "密码"};
  const std::string salt = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10";
  for (const std::string& password : passwords) {
    for (size_t size : {1u, 32u, 41u}) {
      std::vector<unsigned char> expected(size);
      ASSERT_EQ(PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()),
                                       Bytes(salt).data(), static_cast<int>(salt.size()), 1000,
                                       static_cast<int>(size), expected.data()),
                1);
      EXPECT_EQ(Derived(password, salt, 1000, size), expected) << password.size() << " " << size;
    }
  }
}

// The key derived here from a file's salt is the one the library keyed the file with.
TEST(KeyDerivation, OpensAFileTheLibraryKeyed) {
  varnok::test::TempFolder folder("varnok-kdf-");
  const std::string file = (folder.Path() / "UsbConfig.mdb").string();
  varnok::config::CreateDeliveredDatabase(file, "tulperk", "x");
  std::array<unsigned char, 16> salt{};
  std::ifstream(file, std::ios::binary).read(reinterpret_cast<char*>(salt.data()), salt.size());
  std::vector<unsigned char> key(32);
  Pbkdf2HmacSha1("tulperk", salt, 64000, key);
  const std::string raw = "x'" + Hex(key) + "'";

  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
  const varnok::sqlite::Database db(handle);
  ASSERT_EQ(rc, SQLITE_OK);
  {
    varnok::sqlite::Statement version(handle, "PRAGMA cipher_version");
    ASSERT_TRUE(version.Step());
    // Another major version derives otherwise, and the library derives then.
    if (!version.Text(0).starts_with("3.")) GTEST_SKIP() << "SQLCipher " << version.Text(0);
  }
  ASSERT_EQ(sqlite3_key_v2(handle, "main", raw.data(), static_cast<int>(raw.size())), SQLITE_OK);
  varnok::sqlite::Statement tables(handle, "SELECT count(*) FROM sqlite_master");
  ASSERT_TRUE(tables.Step());
  EXPECT_EQ(tables.Int(0), 2);
}

// Whichever way the key is made (here, or by the library for what it takes as a ready key),
// every password the library keyed a file with opens it, and a wrong one never does.
TEST(KeyDerivation, FilesOpenWithTheirPasswordOnly) {
  const std::string passwords[] = {
      "tulperk",
      std::string(100, 'p'),
      "密码 with spaces",
      "x'" + std::string(64, 'a') + "'",  // a ready key to the library
      "x'" + std::string(64, 'g') + "'",  // no hex: a password after all
  };
  varnok::test::TempFolder folder("varnok-kdf-");
  int n = 0;
  for (const std::string& password : passwords) {
    const std::string file = (folder.Path() / ("db" + std::to_string(n++))).string();
    varnok::config::CreateDeliveredDatabase(file, password, "x");
    std::unique_ptr<varnok::ado::Connection> conn;
    EXPECT_TRUE(varnok::ado::ConnectDB(conn, file, password)) << password;
    EXPECT_FALSE(varnok::ado::ConnectDB(conn, file, password + "!")) << password;
    EXPECT_FALSE(varnok::ado::ConnectDB(conn, file, password.substr(1))) << password;
  }
}

// A key derived ahead on its own thread opens only what it was derived for: the next opening
// takes it when the password and the file's salt are the same, derives its own otherwise,
// and never lets a wrong password in.
TEST(KeyDerivation, KeyDerivedAheadServesOnlyItsOwnInputs) {
  varnok::test::TempFolder folder("varnok-kdf-");
  const std::string file = (folder.Path() / "UsbConfig.mdb").string();
  const std::string other = (folder.Path() / "other.mdb").string();  // same password, own salt
  varnok::config::CreateDeliveredDatabase(file, "tulperk", "x");
  varnok::config::CreateDeliveredDatabase(other, "tulperk", "x");
  struct Case {
    const char* what;
    std::string aheadPath, aheadPassword, password;
    bool opens;
  } cases[] = {
      {"derived ahead for this file", file, "tulperk", "tulperk", true},
      {"a wrong password derived ahead", file, "tulperk!", "tulperk", true},
      {"a wrong password opening", file, "tulperk", "tulperk!", false},
      {"another file's salt", other, "tulperk", "tulperk", true},
      {"no file ahead", (folder.Path() / "none").string(), "tulperk", "tulperk", true},
  };
  for (const Case& c : cases) {
    varnok::sqlite::DeriveKeyAhead(c.aheadPath, c.aheadPassword);
    std::unique_ptr<varnok::ado::Connection> conn;
    EXPECT_EQ(varnok::ado::ConnectDB(conn, file, c.password), c.opens) << c.what;
    // Taken or refused, it is gone: the next opening derives its own.
    EXPECT_TRUE(varnok::ado::ConnectDB(conn, file, "tulperk")) << c.what;
  }
}

}  // namespace
