// Key bindings in their own table: a file without it reads as no binding and keeps its
// tables until a binding is stored; a new binding of a device replaces its old one; a
// device's ID is found ignoring letter case, as the device list's lookups are.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "config/ADO.h"
#include "config/KeyBindings.h"
#include "config/PasswordCipher.h"
#include "config/Schema.h"
#include "config/Sqlite.h"
#include "support/TempFolder.h"

namespace {

using namespace varnok;
using config::KeyBinding;

std::vector<std::string> Tables(ado::Connection& db) {
  ado::Recordset rs;
  // The schema through the recordset layer: every table the file holds.
  rs.Open(ado::Source::Where("sqlite_master", "type", "table"), db);
  std::vector<std::string> names;
  for (; !rs.IsEOF(); rs.MoveNext()) names.push_back(rs.Text("name"));
  return names;
}

TEST(KeyBindings, OlderFileReadsAsUnboundUntilABindingIsStored) {
  test::TempFolder dir("varnok-bind-");
  const std::string path = (dir.Path() / "UsbConfig.mdb").string();
  config::CreateDeliveredDatabase(path, "tulperk", cipher::EncryptText("TulPerk", ""));
  auto db = ado::OpenDatabase(path, "tulperk");

  EXPECT_EQ(config::FindKeyBinding(*db, "USB\\VID_1050&PID_0407\\KEY1"), std::nullopt);
  EXPECT_TRUE(config::ListKeyBindings(*db).empty());
  config::RemoveKeyBinding(*db, "USB\\VID_1050&PID_0407\\KEY1");
  EXPECT_EQ(Tables(*db), (std::vector<std::string>{"Config", "UsbInfo"}));

  config::StoreKeyBinding(*db, {"USB\\VID_1050&PID_0407\\KEY1", {1, 2}, {4, 9}});
  config::StoreKeyBinding(*db, {"USB\\VID_1050&PID_0407\\KEY2", {7}, {4, 7}});
  // Bound again (a new credential on the same key): the old one goes.
  config::StoreKeyBinding(*db, {"USB\\VID_1050&PID_0407\\KEY1", {3}, {4, 3}});
  db = ado::OpenDatabase(path, "tulperk");

  const auto found = config::FindKeyBinding(*db, "usb\\vid_1050&pid_0407\\key1");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->credentialId, std::vector<uint8_t>{3});
  EXPECT_EQ(found->publicKey, (std::vector<uint8_t>{4, 3}));
  ASSERT_EQ(config::ListKeyBindings(*db).size(), 2u);
  config::RemoveKeyBinding(*db, "USB\\VID_1050&PID_0407\\KEY2");
  EXPECT_EQ(config::ListKeyBindings(*db).size(), 1u);
  EXPECT_EQ(Tables(*db), (std::vector<std::string>{"Config", "UsbInfo", "UsbKeyBinding"}));
}

// A table an older version made has no signature counter: its bindings read as 0 and it is
// given the column when a counter or a binding is next written, keeping what it held.
TEST(KeyBindings, TheSignatureCounterIsKeptAndAnOlderTableGainsIt) {
  test::TempFolder dir("varnok-bind-");
  const std::string path = (dir.Path() / "UsbConfig.mdb").string();
  config::CreateDeliveredDatabase(path, "tulperk", cipher::EncryptText("TulPerk", ""));
  auto db = ado::OpenDatabase(path, "tulperk");
  sqlite::Statement(db->Handle(),
                    "CREATE TABLE UsbKeyBinding "
                    "(UsbDeviceID TEXT COLLATE NOCASE, CredentialID TEXT, PublicKey TEXT)")
      .Run();
  sqlite::Statement(
      db->Handle(),
      "INSERT INTO UsbKeyBinding VALUES ('USB\\VID_1050&PID_0407\\KEY1', '0102', '0409')")
      .Run();

  auto found = config::FindKeyBinding(*db, "USB\\VID_1050&PID_0407\\KEY1");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->signCount, 0u);
  config::StoreKeyCounter(*db, "usb\\vid_1050&pid_0407\\key1", 7);
  config::StoreKeyCounter(*db, "USB\\VID_1050&PID_0407\\UNBOUND", 9);
  config::StoreKeyBinding(*db, {"USB\\VID_1050&PID_0407\\KEY2", {5}, {4, 5}, 3});
  db = ado::OpenDatabase(path, "tulperk");

  const auto bindings = config::ListKeyBindings(*db);
  ASSERT_EQ(bindings.size(), 2u);
  EXPECT_EQ(bindings[0].credentialId, (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(bindings[0].signCount, 7u);
  EXPECT_EQ(bindings[1].signCount, 3u);
}

TEST(KeyBindings, ACounterMustGrowUnlessTheKeyKeepsNone) {
  struct Case {
    uint32_t stored, answered;
    bool advances;
  } cases[] = {
      {0, 0, true},  // a key that keeps no counter
      {0, 1, true},  {5, 6, true},  {5, UINT32_MAX, true},
      {5, 5, false},  // the same counter twice: a copy, or an answer replayed
      {5, 4, false}, {5, 0, false}, {UINT32_MAX, UINT32_MAX, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(config::CounterAdvances(c.stored, c.answered), c.advances)
        << c.stored << " then " << c.answered;
}

TEST(KeyBindings, HexTextRoundTripsAndRejectsWhatIsNotHex) {
  const std::vector<uint8_t> bytes{0x00, 0x0A, 0xFF, 0x51};
  EXPECT_EQ(config::ToHex(bytes), "000AFF51");
  EXPECT_EQ(config::FromHex("000aff51"), bytes);
  for (const char* bad : {"0", "0G", "0A ", "-1"})
    EXPECT_EQ(config::FromHex(bad), std::nullopt) << bad;
}

}  // namespace
