// Key bindings in their own table: a file without it reads as no binding and keeps its
// tables until a binding is stored; a new binding of a device replaces its old one; a
// device's ID is found ignoring letter case, as the device list's lookups are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/ADO.h"
#include "config/KeyBindings.h"
#include "config/PasswordCipher.h"
#include "config/Schema.h"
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

TEST(KeyBindings, HexTextRoundTripsAndRejectsWhatIsNotHex) {
  const std::vector<uint8_t> bytes{0x00, 0x0A, 0xFF, 0x51};
  EXPECT_EQ(config::ToHex(bytes), "000AFF51");
  EXPECT_EQ(config::FromHex("000aff51"), bytes);
  for (const char* bad : {"0", "0G", "0A ", "-1"})
    EXPECT_EQ(config::FromHex(bad), std::nullopt) << bad;
}

}  // namespace
