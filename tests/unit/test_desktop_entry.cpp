/*
 * Tests the desktop-entry helpers in two layers. QuoteArgument quotes one Exec argument and
 * EscapeValue applies the file's string escapes to it. UnescapeValue and SplitExec undo both
 * layers. AutostartEntry writes a whole file, and FindKey and CommandOf read keys back from it.
 * Each round trip must give back the original argument or value.
 */
#include <gtest/gtest.h>

#include "platform/linux/DesktopEntry.h"

using namespace varnok::platform::desktop;

// Each layer doubles a backslash. One backslash in C:\Varnok becomes two inside quotes and four
// after Exec=. A percent sign is doubled even when no quotes are needed.
TEST(DesktopEntry, ExecArgumentQuotedEscapedAndBack) {
  struct Case {
    const char* argument;
    const char* quoted;  // QuoteArgument
    const char* line;    // as written after the Exec= of the file
  } cases[] = {
      {"/usr/bin/varnok", "/usr/bin/varnok", "/usr/bin/varnok"},
      {"/opt/My Apps/varnok", "\"/opt/My Apps/varnok\"", "\"/opt/My Apps/varnok\""},
      {"C:\\Varnok\\Varnok.exe", "\"C:\\\\Varnok\\\\Varnok.exe\"",
       "\"C:\\\\\\\\Varnok\\\\\\\\Varnok.exe\""},
      {"/a\"b", "\"/a\\\"b\"", "\"/a\\\\\"b\""},
      {"/home/$USER/x", "\"/home/\\$USER/x\"", "\"/home/\\\\$USER/x\""},
      {"/x/`id`", "\"/x/\\`id\\`\"", "\"/x/\\\\`id\\\\`\""},
      {"/x/100%", "/x/100%%", "/x/100%%"},
      {"/x y/%U", "\"/x y/%%U\"", "\"/x y/%%U\""},
      {"/home/用户/varnok", "/home/用户/varnok", "/home/用户/varnok"},
      {"/x;rm -rf ~", "\"/x;rm -rf ~\"", "\"/x;rm -rf ~\""},
      {"/x'y", "\"/x'y\"", "\"/x'y\""},
      {"a\nb\tc", "\"a\nb\tc\"", "\"a\\nb\\tc\""},
      {"a\rb", "a\rb", "a\\rb"},
      {"", "\"\"", "\"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(QuoteArgument(c.argument), c.quoted);
    EXPECT_EQ(EscapeValue(QuoteArgument(c.argument)), c.line);
    // Unescaping the file line and splitting it must give back exactly one argument, the original
    // one.
    EXPECT_EQ(SplitExec(UnescapeValue(c.line)), std::vector<std::string>{c.argument});
  }
}

// Field codes such as %U, %f, %i and %c are dropped, even from the middle of an argument. %%
// yields one %, and a lone % at the end stays.
TEST(DesktopEntry, ExecSplitIntoArguments) {
  using Args = std::vector<std::string>;
  struct Case {
    const char* exec;
    Args args;
  } cases[] = {
      {"foo --bar  baz", {"foo", "--bar", "baz"}},
      {"  foo\tbar\n", {"foo", "bar"}},
      {"foo %U", {"foo"}},  // a field code alone stands for nothing
      {"foo --file=%f x", {"foo", "--file=", "x"}},
      {"foo %% %i%c", {"foo", "%"}},
      {"\"a b\" c", {"a b", "c"}},
      {"a\"b c\"d", {"ab cd"}},        // quotes in the middle of an argument
      {"\"\" x", {"", "x"}},           // quoted empty argument stays
      {"\"a\\\\b\\q\"", {"a\\b\\q"}},  // an unknown escape stays
      {"\"unterminated arg", {"unterminated arg"}},
      {"a\\b", {"a\\b"}},       // outside quotes a backslash is itself
      {"x 50%", {"x", "50%"}},  // a lone % at the end is itself
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitExec(c.exec), c.args) << c.exec;
}

// Only a leading blank becomes \s. Blanks inside or at the end stay as they are.
TEST(DesktopEntry, StringValueEscapes) {
  struct Case {
    const char* value;
    const char* escaped;
  } cases[] = {
      {" lead", "\\slead"},   {"in side ", "in side "}, {"a\\b", "a\\\\b"}, {"l1\nl2", "l1\\nl2"},
      {"t\tr\r", "t\\tr\\r"}, {"名前", "名前"},         {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeValue(c.value), c.escaped) << c.value;
    EXPECT_EQ(UnescapeValue(c.escaped), c.value) << c.value;
  }
  // Escapes that are not the format's stay as they were written.
  EXPECT_EQ(UnescapeValue("\\$x\\"), "\\$x\\");
}

TEST(DesktopEntry, AutostartEntryAndItsCommand) {
  const std::string entry = AutostartEntry(" Var\\nok", "/opt/My Apps/varnok");
  EXPECT_EQ(entry,
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=\\sVar\\\\nok\n"
            "Exec=\"/opt/My Apps/varnok\"\n"
            "X-GNOME-Autostart-enabled=true\n");
  EXPECT_EQ(UnescapeValue(FindKey(entry, "Name").value_or("")), " Var\\nok");
  // CommandOf unquotes the Exec value, so the spaced path comes back bare.
  EXPECT_EQ(CommandOf(entry), "/opt/My Apps/varnok");
}

// Only an Exec key inside the [Desktop Entry] group counts. Blanks around = are allowed, CRLF
// endings are read, and comments are skipped. Arguments are joined by single blanks, and an empty
// string means no command.
TEST(DesktopEntry, CommandOfHandEditedFiles) {
  struct Case {
    const char* file;
    const char* command;
  } cases[] = {
      {"[Desktop Entry]\r\nExec = /usr/bin/x  --min %u\r\n", "/usr/bin/x --min"},
      {"# c\n[Desktop Action New]\nExec=other\n[Desktop Entry]\nName=n\n", ""},
      {"[Desktop Entry]\n#Exec=commented\nExec=\"/a b\" c\n", "/a b c"},
      {"[Other]\nExec=wrong\n[Desktop Entry]\nExec=right\n[Desktop Action A]\nExec=no\n", "right"},
      {"Exec=before any group\n", ""},
      {"garbage\n\x01\x02\n[Desktop Entry\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandOf(c.file), c.command) << c.file;
}
