// Values kept across starts in the user's state folder: only the user reads them, a
// writer never leaves half a value, and no name leads out of the folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/linux/LinuxKeptState.h"
#include "support/TempFolder.h"

using varnok::platform::LinuxKeptState;
namespace fs = std::filesystem;

namespace {
// Keeps the special bits with the permission bits (07777), so an extra setuid or sticky bit fails
// an exact mode check. A path that cannot be stat'ed gives 0.
unsigned ModeOf(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}
}  // namespace

// The writer makes both missing folder levels itself. The second write replaces the first.
TEST(LinuxKeptState, WritesPrivateFilesInAFolderItMakes) {
  varnok::test::TempFolder temp("kept");
  const fs::path folder = temp.Path() / "state" / "varnok";
  LinuxKeptState kept(folder.string());
  // Nothing has been written yet, so the read yields no value.
  EXPECT_FALSE(kept.Read("logon-wait"));
  ASSERT_TRUE(kept.Write("logon-wait", "one\n"));
  ASSERT_TRUE(kept.Write("logon-wait", "two\n"));
  EXPECT_EQ(kept.Read("logon-wait"), "two\n");
  // Only the owner may enter the folder (0700) and only the owner may read or write the value
  // (0600).
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_EQ(ModeOf(folder / "logon-wait"), 0600u);
  // Only the value: no temporary file left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(LinuxKeptState, RemovesAValueAndTakesAMissingOneAsRemoved) {
  varnok::test::TempFolder temp("kept");
  const fs::path folder = temp.Path() / "varnok";
  LinuxKeptState kept(folder.string());
  ASSERT_TRUE(kept.Write("locked", "1\n"));
  EXPECT_TRUE(kept.Remove("locked"));
  EXPECT_FALSE(kept.Read("locked"));
  EXPECT_FALSE(fs::exists(folder / "locked"));
  // Removing a value that is already gone still succeeds. A name reaching outside the folder fails
  // even though nothing is there.
  EXPECT_TRUE(kept.Remove("locked"));
  EXPECT_FALSE(kept.Remove("../locked"));
}

TEST(LinuxKeptState, RefusesNamesThatLeaveTheFolderAndFoldersItCannotWrite) {
  varnok::test::TempFolder temp("kept");
  LinuxKeptState kept((temp.Path() / "varnok").string());
  // The refused names are: an empty one, ones with a path separator, ones starting with a dot, and
  // one with a space.
  for (const char* name : {"", "../x", "a/b", ".hidden", "..", "a b"}) {
    EXPECT_FALSE(kept.Write(name, "v")) << name;
    EXPECT_FALSE(kept.Read(name)) << name;
  }
  // "../x" from temp/varnok would land at temp/x, so this checks that the refused write made
  // nothing there.
  EXPECT_FALSE(fs::exists(temp.Path() / "x"));

  fs::create_directories(temp.Path() / "locked");
  // The owner may read and enter the folder but not create files in it.
  fs::permissions(temp.Path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  LinuxKeptState readOnly((temp.Path() / "locked").string());
  if (::geteuid() != 0) {  // root writes anywhere
    EXPECT_FALSE(readOnly.Write("logon-wait", "v"));
  }
  // Gives write access back so the temporary folder can be deleted afterwards.
  fs::permissions(temp.Path() / "locked", fs::perms::owner_all);
}
