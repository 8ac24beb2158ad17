/*
 * Tests LinuxRegistry, which answers Reg's registry calls on Linux. The Run key value "Varnok"
 * becomes a desktop entry in the autostart folder. Other values go to a private store file,
 * varnok/registry, which holds one tab-separated line per value with the data in hex. The fixture
 * points XDG_CONFIG_HOME at a new temporary folder and only then builds the registry, so every
 * path lies in that folder. The file also checks how errno values become result codes, and that a
 * registry without a configuration folder writes nothing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/linux/LinuxRegistry.h"
#include "platform/linux/RegistryFiles.h"
#include "shell/Reg.h"

using namespace varnok::platform;
using varnok::shell::Reg;
using varnok::shell::RegValue;
namespace fs = std::filesystem;

namespace {

// A missing file reads as empty text.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Makes the parent folders first, so a test can plant files before the registry has made any.
void WriteText(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A registry under a configuration folder of the test's own, given through XDG_CONFIG_HOME.
class LinuxRegistryTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/varnok-registry-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    home_ = pattern;
    // Keeps any previous value so TearDown can put it back rather than just unset it.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfig_ = old;
    ::setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
    // Built after setenv so it sees this test's folder.
    registry_.emplace();
  }
  void TearDown() override {
    if (oldConfig_) {
      ::setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    std::error_code ec;
    // A test may have left autostart read-only; without owner rights remove_all could not empty
    // it. The error_code absorbs failures such as the folder not existing.
    fs::permissions(autostart(), fs::perms::owner_all, ec);
    fs::remove_all(home_, ec);
  }

  fs::path autostart() const { return home_ / "autostart"; }
  fs::path store() const { return home_ / "varnok" / "registry"; }
  std::string Autorun() {
    uint32_t type = REG_SZ;
    return reg().GetKeyValue(HKEY_LOCAL_MACHINE, kRunKey, "Varnok", type);
  }
  // Builds a new Reg over whatever registry_ holds now, so replacing registry_ is seen by the next
  // call. After a failing call, read RegLastResult through reg_ rather than by calling reg()
  // again.
  Reg& reg() { return reg_.emplace(*registry_); }

  fs::path home_;
  std::optional<std::string> oldConfig_;
  std::optional<LinuxRegistry> registry_;
  std::optional<Reg> reg_;
};

}  // namespace

TEST_F(LinuxRegistryTest, AutorunValueIsTheAutostartEntry) {
  const fs::path other = autostart() / "other.desktop";
  WriteText(other, "[Desktop Entry]\nExec=other\n");
  // Another program's entry in the same folder does not read as this value.
  EXPECT_EQ(Autorun(), "");

  ASSERT_TRUE(reg().SetKeyValue(HKEY_LOCAL_MACHINE, kRunKey, "Varnok",
                                std::string("/opt/My Apps/varnok"), REG_SZ));
  const fs::path entry = autostart() / "Varnok.desktop";
  // The Exec path is quoted because it holds a space.
  EXPECT_EQ(ReadText(entry),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Varnok\n"
            "Exec=\"/opt/My Apps/varnok\"\n"
            "X-GNOME-Autostart-enabled=true\n");
  // The entry is made 0644: readable by all, writable by the owner.
  EXPECT_EQ(fs::status(entry).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
  // Reading drops the quotes again.
  EXPECT_EQ(Autorun(), "/opt/My Apps/varnok");

  // Replaced; the key's letter case and the user's hive name the same folder.
  ASSERT_TRUE(reg().SetKeyValue(HKEY_LOCAL_MACHINE, kRunKey, "Varnok",
                                std::string("C:\\Varnok\\$HOME 100%.exe"), REG_SZ));
  uint32_t type = REG_SZ;
  // The key matches ignoring letter case, and the user's hive maps to the same autostart folder as
  // the machine's.
  EXPECT_EQ(reg().GetKeyValue(HKEY_CURRENT_USER,
                              "software\\microsoft\\windows\\currentversion\\RUN", "Varnok", type),
            "C:\\Varnok\\$HOME 100%.exe");
  EXPECT_EQ(type, REG_SZ);

  EXPECT_TRUE(reg().DeleteKeyValue(HKEY_LOCAL_MACHINE, kRunKey, "Varnok"));
  EXPECT_FALSE(fs::exists(entry));
  // A second delete finds no entry and reports failure.
  EXPECT_FALSE(reg().DeleteKeyValue(HKEY_LOCAL_MACHINE, kRunKey, "Varnok"));
  EXPECT_EQ(Autorun(), "");

  // Nothing but the other program's untouched entry is left, and no private store was made.
  EXPECT_EQ(ReadText(other), "[Desktop Entry]\nExec=other\n");
  // Only other.desktop remains in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(autostart()), fs::directory_iterator()), 1);
  // Run values never touch the private store file.
  EXPECT_FALSE(fs::exists(store()));
}

TEST_F(LinuxRegistryTest, AutostartReadsHandEditedEntries) {
  WriteText(autostart() / "Varnok.desktop",
            "[Desktop Entry]\nName=Varnok\nExec=/usr/bin/varnok --tray \"a b\" %U\n");
  // Exec is split into words: the quotes around "a b" go, the %U field code is dropped, and the
  // words are joined with single spaces.
  EXPECT_EQ(Autorun(), "/usr/bin/varnok --tray a b");
  WriteText(autostart() / "Varnok.desktop", "[Desktop Entry]\nName=Varnok\n");
  EXPECT_EQ(Autorun(), "");  // an entry without a command reads as the empty text
}

// Every case is refused for one of these reasons: a name that is empty, a dot name, holds a
// separator or a control character; a type other than text; or a value holding a control
// character.
TEST_F(LinuxRegistryTest, AutostartRefusesWhatIsNoEntry) {
  struct Case {
    std::string name;
    uint32_t type;
    RegValue value;
  } cases[] = {
      {"", REG_SZ, std::string("x")},
      {".", REG_SZ, std::string("x")},
      {"..", REG_SZ, std::string("x")},
      {"../escape", REG_SZ, std::string("x")},
      {"a/b", REG_SZ, std::string("x")},
      {"new\nline", REG_SZ, std::string("x")},
      {"del\x7f", REG_SZ, std::string("x")},
      {"Varnok", REG_DWORD, int64_t{1}},
      {"Varnok", REG_BINARY, std::vector<uint8_t>{1}},
      {"Varnok", REG_MULTI_SZ, std::string("x")},
      {"Varnok", REG_SZ, std::string("bell\x07")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reg& r = reg();
    EXPECT_FALSE(r.SetKeyValue(HKEY_CURRENT_USER, kRunKey, c.name, c.value, c.type));
    // Every refusal reports ERROR_INVALID_PARAMETER.
    EXPECT_EQ(r.RegLastResult, ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(r.DeleteKeyValue(HKEY_CURRENT_USER, kRunKey, c.name));
  }
  // No refused call created anything, not even the autostart folder.
  EXPECT_TRUE(fs::is_empty(home_));

  // REG_EXPAND_SZ is written as a text too, and reads back as REG_SZ.
  ASSERT_TRUE(
      reg().SetKeyValue(HKEY_CURRENT_USER, kRunKey, "Varnok", std::string("/x"), REG_EXPAND_SZ));
  uint32_t type = REG_EXPAND_SZ;
  EXPECT_EQ(reg().GetKeyValue(HKEY_CURRENT_USER, kRunKey, "Varnok", type), "/x");
  // The expand type is not kept in the entry, so reading reports plain REG_SZ.
  EXPECT_EQ(type, REG_SZ);
}

TEST_F(LinuxRegistryTest, ReadOnlyFoldersDenyAccess) {
  // The test relies on write permission being enforced, which does not hold for root.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  ASSERT_TRUE(reg().SetKeyValue(HKEY_LOCAL_MACHINE, kRunKey, "Varnok", std::string("/x"), REG_SZ));
  // After a good write the folder turns read-only. Replacing and deleting then fail with
  // ERROR_ACCESS_DENIED, and the old value still reads back.
  fs::permissions(autostart(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(reg().SetKeyValue(HKEY_LOCAL_MACHINE, kRunKey, "Varnok", std::string("/y"), REG_SZ));
  EXPECT_EQ(reg_->RegLastResult, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(reg().DeleteKeyValue(HKEY_LOCAL_MACHINE, kRunKey, "Varnok"));
  EXPECT_EQ(Autorun(), "/x");

  fs::create_directories(store().parent_path());
  // A read-only varnok folder keeps the store file from being created, so the private store
  // reports access denied as well.
  fs::permissions(store().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(
      reg().SetKeyValue(HKEY_CURRENT_USER, "Software\\Varnok", "v", int64_t{1}, REG_DWORD));
  EXPECT_EQ(reg_->RegLastResult, ERROR_ACCESS_DENIED);
  // Gives write access back so TearDown can remove the folder.
  fs::permissions(store().parent_path(), fs::perms::owner_all);
}

// ENOENT becomes ERROR_FILE_NOT_FOUND. EACCES, EROFS and EPERM all become ERROR_ACCESS_DENIED.
// Other errors map to the literal codes listed.
TEST(RegistryFiles, ErrnoAsResultCodes) {
  struct Case {
    int error;
    long result;
  } cases[] = {
      {ENOENT, ERROR_FILE_NOT_FOUND},
      {EACCES, ERROR_ACCESS_DENIED},
      {EROFS, ERROR_ACCESS_DENIED},
      {EPERM, ERROR_ACCESS_DENIED},
      {ENOSPC, 112},
      {EIO, 31},
  };
  for (const auto& c : cases) EXPECT_EQ(ResultFromErrno(c.error), c.result) << c.error;
}

// Each type reads back as text: binary as spaced uppercase hex pairs, DWORD as a decimal number.
// Tabs, newlines and percent signs survive in both names and data. The empty name is the key's own
// value.
TEST_F(LinuxRegistryTest, PrivateStoreKeepsEveryType) {
  constexpr std::string_view key = "Software\\Varnok\\Test";
  struct Case {
    std::string name;
    uint32_t type;
    RegValue value;
    std::string text;
  } cases[] = {
      {"Text", REG_SZ, std::string("C:\\Varnok\\Varnok.exe"), "C:\\Varnok\\Varnok.exe"},
      {"Empty", REG_SZ, std::string(""), ""},
      {"Expand", REG_EXPAND_SZ, std::string("%HOME%\tx\ny"), "%HOME%\tx\ny"},
      {"Multi", REG_MULTI_SZ, std::string("锁"), "锁"},
      {"Binary", REG_BINARY, std::vector<uint8_t>{0, 0x25, 0x0A, 0xFF}, "00 25 0A FF"},
      {"NoBytes", REG_BINARY, std::vector<uint8_t>{}, ""},
      {"Dword", REG_DWORD, int64_t{4294967295}, "4294967295"},
      {"tab\tpercent%\nline", REG_SZ, std::string("odd name"), "odd name"},
      {"", REG_SZ, std::string("the key's own value"), "the key's own value"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(reg().SetKeyValue(HKEY_CURRENT_USER, key, c.name, c.value, c.type)) << c.name;
  }
  // The store file is made 0600, readable and writable by the owner alone.
  EXPECT_EQ(fs::status(store()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // A new registry reads them from the file; keys and names ignore letter case.
  registry_.emplace();
  for (const auto& c : cases) {
    uint32_t type = REG_SZ;
    EXPECT_EQ(reg().GetKeyValue(HKEY_CURRENT_USER, "SOFTWARE\\varnok\\TEST", c.name, type), c.text)
        << c.name;
    // Unlike the autostart entry, the store keeps each value's exact type, including expand and
    // multi-string.
    EXPECT_EQ(type, c.type) << c.name;
  }
  uint32_t type = REG_SZ;
  // Values under the user's hive are not seen under the machine's.
  EXPECT_EQ(reg().GetKeyValue(HKEY_LOCAL_MACHINE, key, "Text", type), "");  // another hive

  // The keys above are there; a missing key and a missing value are not found.
  HKEY software = 0, handle = 0;
  // A key can be opened relative to an open handle. Closing the parent leaves the child handle
  // usable.
  ASSERT_EQ(registry_->RegOpenKeyEx(HKEY_CURRENT_USER, "software", KEY_READ_WRITE, software),
            ERROR_SUCCESS);
  ASSERT_EQ(registry_->RegOpenKey(software, "Varnok\\Test", handle), ERROR_SUCCESS);
  EXPECT_EQ(registry_->RegCloseKey(software), ERROR_SUCCESS);
  // The value name matches ignoring case. Once deleted, the value is not found.
  EXPECT_EQ(registry_->RegDeleteValue(handle, "TEXT"), ERROR_SUCCESS);
  EXPECT_EQ(registry_->RegDeleteValue(handle, "Text"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(registry_->RegCloseKey(handle), ERROR_SUCCESS);
  // A closed handle is invalid: closing it again or using it fails.
  EXPECT_EQ(registry_->RegCloseKey(handle), ERROR_INVALID_HANDLE);
  EXPECT_EQ(registry_->RegDeleteValue(handle, "Empty"), ERROR_INVALID_HANDLE);
  EXPECT_EQ(registry_->RegOpenKey(HKEY_CURRENT_USER, "Software\\None", handle),
            ERROR_FILE_NOT_FOUND);
  // A root handle the registry does not know is refused.
  EXPECT_EQ(registry_->RegOpenKey(0x1234, "Software", handle), ERROR_INVALID_HANDLE);
}

TEST_F(LinuxRegistryTest, PrivateStoreSkipsLinesThatDoNotRead) {
  // Each line is "value", hive, key, name, type and hex data, separated by tabs. Lines with
  // odd-length or non-hex data, a non-numeric type, a bad or cut-off % escape in the name, an
  // unknown hive or too few fields are skipped. So are the comment, the bare key line and the
  // garbage line.
  WriteText(store(),
            "# comment\n"
            "value\tHKEY_CURRENT_USER\tK\tgood\t1\t6F6B00\r\n"
            "value\tHKEY_CURRENT_USER\tK\todd\t1\t6F6\n"
            "value\tHKEY_CURRENT_USER\tK\tnothex\t1\tZZ00\n"
            "value\tHKEY_CURRENT_USER\tK\tbadtype\tx\t00\n"
            "value\tHKEY_CURRENT_USER\tK\tbad%G1\t1\t00\n"
            "value\tHKEY_CURRENT_USER\tK\tcut%4\t1\t00\n"
            "value\tHKEY_NOWHERE\tK\tgood\t1\t00\n"
            "value\tHKEY_CURRENT_USER\tK\tshort\n"
            "key\tHKEY_CURRENT_USER\n"
            "\x01\xFF garbage\t\t\t\n");
  for (const char* name : {"odd", "nothex", "badtype", "bad%G1", "cut%4", "short"}) {
    uint32_t type = REG_SZ;
    EXPECT_EQ(reg().GetKeyValue(HKEY_CURRENT_USER, "K", name, type), "") << name;
  }
  uint32_t type = REG_SZ;
  // The good line still reads even though it ends in CRLF.
  EXPECT_EQ(reg().GetKeyValue(HKEY_CURRENT_USER, "K", "good", type), "ok");

  // The next write keeps what was read and drops the rest.
  ASSERT_TRUE(reg().SetKeyValue(HKEY_CURRENT_USER, "K", "more", std::string("x"), REG_SZ));
  const std::string text = ReadText(store());
  EXPECT_NE(text.find("value\tHKEY_CURRENT_USER\tK\tgood\t1\t6F6B00\n"), std::string::npos);
  EXPECT_EQ(text.find("garbage"), std::string::npos);
}

TEST(LinuxRegistry, WithoutConfigurationFolderWritesNothing) {
  // An empty configuration folder makes both the autostart write and the store write fail.
  LinuxRegistry registry{std::string()};
  Reg reg(registry);
  EXPECT_FALSE(reg.SetKeyValue(HKEY_LOCAL_MACHINE, kRunKey, "Varnok", std::string("/x"), REG_SZ));
  EXPECT_FALSE(reg.SetKeyValue(HKEY_CURRENT_USER, "Software\\V", "v", std::string("/x"), REG_SZ));
  // These relative paths are checked because an empty base folder would resolve to the working
  // directory.
  EXPECT_FALSE(fs::exists("autostart"));
  EXPECT_FALSE(fs::exists("varnok"));
}
