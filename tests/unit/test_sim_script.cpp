#include <gtest/gtest.h>

#include "platform/sim/Script.h"
#include "platform/sim/Transcript.h"

using namespace varnok::sim;

TEST(SimScript, SplitsWordsAndTexts) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"start", {"start"}},
      {"  tick\t100  ", {"tick", "100"}},
      {"type frmLogon.textPwd \"a b\"", {"type", "frmLogon.textPwd", "a b"}},
      {R"(usb plug "USB\\VID_1&PID_2\\3")", {"usb", "plug", R"(USB\VID_1&PID_2\3)"}},
      {R"(foreign "say \"hi\" # not a comment")", {"foreign", R"(say "hi" # not a comment)"}},
      {"ok # pressed", {"ok"}},
      {"# only a comment", {}},
      {"type f.c \"\"", {"type", "f.c", ""}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const auto& w : SplitLine(c.line)) got.push_back(w.text);
    EXPECT_EQ(got, c.words) << c.line;
  }
}

TEST(SimScript, RejectsBrokenTexts) {
  for (const char* line : {"type f.c \"open", "type f.c \"bad \\n escape\"", "x \"\\"})
    EXPECT_THROW(SplitLine(line), ScriptError) << line;
}

TEST(SimScript, QuoteRoundTripsThroughSplit) {
  for (const char* text : {"", "plain", "say \"hi\"", R"(back\slash)", "提示"})
    EXPECT_EQ(SplitLine("x " + Quote(text)).at(1).text, text);
}

TEST(SimScript, ControlPaths) {
  EXPECT_EQ(ParseControlPath("frmMain.ComboKey(3)")->control, "ComboKey(3)");
  EXPECT_EQ(ParseControlPath("frmMain.ComboKey(3)")->form, "frmMain");
  for (const char* bad : {"frmMain", ".x", "frmMain."}) EXPECT_FALSE(ParseControlPath(bad)) << bad;
}
