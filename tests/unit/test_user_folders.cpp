/*
 * Tests how the program picks its settings, log and database folders and fills them. ChooseFolders
 * picks the executable's folder or the user's XDG folders, depending on which UsbConfig.mdb files
 * exist. XdgFolder reads an XDG variable and falls back to the home folder. ProvideDatabase copies
 * the delivered database for the user, and LinuxProcess answers and makes these folders. Each
 * fixture test works in a fresh folder from mkdtemp that TearDown removes, so the files written
 * stay under that root. ScopedVariable puts back any environment variable a test changes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/linux/LinuxProcess.h"
#include "platform/linux/UserFolders.h"

using namespace varnok::platform;
namespace fs = std::filesystem;

namespace {

// Makes the parent folders first, so a test can write into a folder that does not exist yet, such
// as ROOT/share/varnok.
void WriteText(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Reads the whole file as bytes, so an embedded NUL compares too; a file that cannot be opened
// reads as an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Masks with 07777 to keep the permission and special bits and drop the file type, so a folder
// made 0700 equals 0700u; a failed stat gives 0, which matches no expected mode.
unsigned ModeOf(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// An environment variable set for one test and put back after it.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    // An unset variable leaves old_ empty, so the destructor unsets it again rather than setting
    // it to an empty string.
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedVariable() { Set(old_); }

 private:
  void Set(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name_, value->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // Only the pointer is kept, so the name must outlive the object; every use here passes a string
  // literal.
  const char* name_;
  std::optional<std::string> old_;
};

// A program in ROOT/bin, its delivered database (when there is one) in ROOT/share/varnok,
// and a user whose XDG folders are ROOT/config and ROOT/state.
class UserFoldersTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so afterwards pattern holds the name of the folder it
    // created.
    char pattern[] = "/tmp/varnok-folders-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(bin());
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps TearDown from throwing when removal fails.
    fs::remove_all(root_, ec);
  }

  fs::path bin() const { return root_ / "bin"; }
  fs::path delivered() const { return root_ / "share/varnok/UsbConfig.mdb"; }
  fs::path config() const { return root_ / "config"; }
  fs::path state() const { return root_ / "state"; }
  ProgramFolders Choose() const {
    // Passes ROOT/config and ROOT/state as the user's XDG config and state homes, so an installed
    // choice resolves under ROOT.
    return ChooseFolders(bin().string(), config().string(), state().string());
  }

  fs::path root_;
};

TEST_F(UserFoldersTest, ChoosesBesideTheProgramOrTheUsersFolders) {
  struct Case {
    const char* name;
    bool besideProgram, deliveredOne, home;
    bool installed;
  };
  // Installed only when no database lies beside the program, a delivered one exists, and the user
  // has XDG folders. A copy beside the program wins even over a delivered one. An empty home
  // string counts as no home, and then both folders fall back to bin.
  const Case cases[] = {
      {"portable copy", true, false, true, false},
      {"portable copy whose database is gone", false, false, true, false},
      {"copy beside an installed program wins", true, true, true, false},
      {"installed program", false, true, true, true},
      {"installed program, user without a home", false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one root, so each starts by removing both databases left by the case before.
    fs::remove_all(root_ / "share");
    fs::remove(bin() / "UsbConfig.mdb");
    if (c.besideProgram) WriteText(bin() / "UsbConfig.mdb", "mine");
    if (c.deliveredOne) WriteText(delivered(), "delivered");
    const ProgramFolders folders = ChooseFolders(bin().string(), c.home ? config().string() : "",
                                                 c.home ? state().string() : "");
    EXPECT_EQ(folders.Installed(), c.installed);
    if (c.installed) {
      EXPECT_EQ(folders.settings, (config() / "varnok").string());
      EXPECT_EQ(folders.log, (state() / "varnok").string());
      // Compared after weakly_canonical, so a path spelled with redundant parts such as ".." still
      // matches ROOT/share/varnok/UsbConfig.mdb.
      EXPECT_EQ(fs::weakly_canonical(folders.deliveredDatabase), delivered());
    } else {
      EXPECT_EQ(folders.settings, bin().string());
      EXPECT_EQ(folders.log, bin().string());
    }
  }
}

TEST(XdgFolder, TakesAnAbsoluteVariableElseTheHomeFolder) {
  struct Case {
    std::optional<std::string> value;
    std::string expected;
  };
  // Only an absolute value is taken. An unset, empty or relative value gives HOME joined with the
  // fallback suffix, here /home/ann plus .local/state.
  const Case cases[] = {
      {"/x/state", "/x/state"},
      {std::nullopt, "/home/ann/.local/state"},
      {"", "/home/ann/.local/state"},
      {"relative/state", "/home/ann/.local/state"},
  };
  ScopedVariable home("HOME", "/home/ann");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.value_or("(unset)"));
    // Declared inside the loop, so each case's value is undone before the next case sets its own.
    ScopedVariable state("XDG_STATE_HOME", c.value);
    EXPECT_EQ(XdgFolder("XDG_STATE_HOME", ".local/state"), c.expected);
  }
}

TEST_F(UserFoldersTest, FirstStartCopiesTheDeliveredDatabaseForTheUserAlone) {
  // The length argument keeps the embedded NUL and the bytes after it, which the plain C-string
  // constructor would cut off.
  WriteText(delivered(), std::string("SQLite\0delivered", 16));
  const ProgramFolders folders = Choose();
  ASSERT_TRUE(ProvideDatabase(folders));
  const fs::path copy = config() / "varnok/UsbConfig.mdb";
  EXPECT_EQ(ReadText(copy), ReadText(delivered()));
  // The copy is readable by its user alone: the file is 0600 inside a 0700 folder.
  EXPECT_EQ(ModeOf(copy), 0600u);
  EXPECT_EQ(ModeOf(config() / "varnok"), 0700u);

  // Later starts keep the user's own settings.
  WriteText(copy, "changed by the user");
  // A later call still succeeds but leaves an existing copy as it is.
  ASSERT_TRUE(ProvideDatabase(folders));
  EXPECT_EQ(ReadText(copy), "changed by the user");
}

TEST_F(UserFoldersTest, NoCopyForAPortableCopyOrFromAnUnreadableDeliveredDatabase) {
  // With nothing delivered, Choose picks bin and not installed, so ProvideDatabase fails without
  // making the config folder.
  EXPECT_FALSE(ProvideDatabase(Choose()));  // nothing delivered: a portable copy
  EXPECT_FALSE(fs::exists(config()));

  // A folder in the file's place cannot be read, by root either.
  fs::create_directories(delivered());
  // A folder at the delivered path is enough for an installed choice, though it cannot be copied.
  const ProgramFolders folders = Choose();
  ASSERT_TRUE(folders.Installed());
  EXPECT_FALSE(ProvideDatabase(folders));
  EXPECT_FALSE(fs::exists(config() / "varnok/UsbConfig.mdb"));
}

// The Linux process as the program sees it, its executable moved into the test's folder.
class MovedProcess : public LinuxProcess {
 public:
  std::string folder;
  // Answers the test's bin folder, so every folder the process derives lies under ROOT.
  std::string ExeDirectory() const override { return folder; }
};

TEST_F(UserFoldersTest, TheProcessAnswersTheUsersFoldersAndMakesThem) {
  WriteText(delivered(), "delivered");
  ScopedVariable configHome("XDG_CONFIG_HOME", config().string());
  ScopedVariable stateHome("XDG_STATE_HOME", state().string());
  MovedProcess process;
  process.folder = bin().string();

  // Asking for the settings folder also provides the database: the copy exists right after this
  // call.
  EXPECT_EQ(process.SettingsDirectory(), (config() / "varnok").string());
  EXPECT_TRUE(process.FileExists((config() / "varnok/UsbConfig.mdb").string()));
  EXPECT_EQ(process.LogDirectory(), (state() / "varnok").string());
  // Asking for the log folder creates it with mode 0700.
  EXPECT_EQ(ModeOf(state() / "varnok"), 0700u);

  // An unreadable delivered database leaves the path the start reports as missing.
  fs::remove_all(config());
  fs::remove(delivered());
  fs::create_directories(delivered());
  // The answer stays the user's folder even though no copy could be made, leaving the database
  // file absent.
  const std::string settings = process.SettingsDirectory();
  EXPECT_EQ(settings, (config() / "varnok").string());
  EXPECT_FALSE(process.FileExists(settings + "/UsbConfig.mdb"));

  // A portable copy beside the program keeps both files beside it.
  WriteText(bin() / "UsbConfig.mdb", "mine");
  // The same process object now answers bin, so the choice follows the files present at each call.
  EXPECT_EQ(process.SettingsDirectory(), bin().string());
  EXPECT_EQ(process.LogDirectory(), bin().string());
}

}  // namespace
