/*
 * Checks the skin's error reporting: the message box text, the comma-separated record line,
 * ErrorLog, which shows a box and appends records to ErrorLog.txt in the executable's folder, and
 * Trap, which runs a procedure, reports what it throws under a procedure name and skips the rest.
 * FolderProcess keeps Linux's real file appending but points the executable folder at a per-test
 * temporary directory and fixes the user and computer names. BoxDesktop records boxes instead of
 * showing them. FixedTime freezes the clock, so each record can be compared byte for byte.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/linux/LinuxProcess.h"
#include "skin/ErrorLog.h"
#include "skin/Gradients.h"
#include "skin/ThemeColors.h"
#include "skin/Trap.h"
#include "support/NullDesktop.h"
#include "support/RecordingCanvas.h"

using namespace varnok::skin;
namespace fs = std::filesystem;

namespace {

// The real file appending of Linux, in a folder of the test's choosing, as a fixed user on a
// fixed computer.
class FolderProcess : public varnok::platform::LinuxProcess {
 public:
  std::string folder;
  std::string ExeDirectory() const override { return folder; }
  // Any other variable reads as empty.
  std::string Environment(std::string_view name) const override {
    if (name == "username") return "alice";
    if (name == "computername") return "DESK-7";
    return {};
  }
};

// Keeps the message boxes shown.
class BoxDesktop : public varnok::fakes::NullDesktop {
 public:
  struct Box {
    const varnok::platform::Form* owner;
    std::string text, caption;
    int style;
  };
  std::vector<Box> boxes;
  void MessageBox(const varnok::platform::Form* owner, std::string_view text,
                  std::string_view caption, int style) override {
    boxes.push_back({owner, std::string(text), std::string(caption), style});
  }
};

// tm_year counts from 1900 and tm_mon from zero, so 1 prints as month 02.
std::tm FixedTime() {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 1;
  t.tm_mday = 3;
  t.tm_hour = 4;
  t.tm_min = 5;
  t.tm_sec = 6;
  return t;
}

class SkinErrorLog : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and test name keep parallel runs and separate tests out of each other's
    // folders, and any leftover from an earlier run is removed first.
    dir = fs::temp_directory_path() /
          ("varnok-errorlog-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    process.folder = dir.string();
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string LogFile() const {
    // Binary mode keeps the \r\n line ends exactly as written.
    std::ifstream in(dir / "ErrorLog.txt", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  fs::path dir;
  FolderProcess process;
  BoxDesktop desktop;
  // log is declared after desktop and process, so both are constructed before it takes references
  // to them.
  ErrorLog log{desktop, process, FixedTime};
};

}  // namespace

TEST(SkinErrorBox, OneLinePerPartAndNoneForEmptyParts) {
  struct Case {
    ErrorReport error;
    std::string text;
  } cases[] = {
      {{"91", "Object variable not set", "zrForms", "DrawTitleBar"},
       "Error occured: 91\r\nDescription: Object variable not set\r\nModule: zrForms\r\n"
       "Function: DrawTitleBar"},
      {{"5", "", "zrForms", "Refresh"}, "Error occured: 5\r\nModule: zrForms\r\nFunction: Refresh"},
      {{"", "Overflow", "", "GetInfo"},
       "Error occured: \r\nDescription: Overflow\r\nFunction: GetInfo"},
      {{"6", "Overflow", "zrForms", ""},
       "Error occured: 6\r\nDescription: Overflow\r\nModule: zrForms\r\n"},
  };
  // Every part gets its own line, and an empty description or module drops its line, but "Error
  // occured:" stays even when empty; an empty function leaves the module line's \r\n at the end.
  for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.error), c.text);
}

TEST(SkinErrorRecord, EightFieldsQuotedWithTheLocalTime) {
  // The time sits between # signs, then seven quoted fields follow: number, description, module,
  // procedure, program name, user and computer, ending with \r\n.
  EXPECT_EQ(ErrorRecord(FixedTime(), {"91", "", "zrForms", "Let Style"}, "alice", "DESK-7"),
            "#2024-02-03 04:05:06#,\"91\",\"\",\"zrForms\",\"Let Style\",\"Varnok v1.0.2\","
            "\"alice\",\"DESK-7\"\r\n");
  // A quote inside a text is doubled; a comma stays inside its quoted field.
  EXPECT_EQ(
      ErrorRecord(FixedTime(), {"13", "Type \"mismatch\", again", "zrForms", "Refresh"}, "", ""),
      "#2024-02-03 04:05:06#,\"13\",\"Type \"\"mismatch\"\", again\",\"zrForms\","
      "\"Refresh\",\"Varnok v1.0.2\",\"\",\"\"\r\n");
}

TEST_F(SkinErrorLog, ShowsACriticalBoxAndAppendsRecordsInOrder) {
  // The first call asks for a box and the second only logs; both records are appended in call
  // order.
  log.LogError(true, "91", "Object variable not set", "zrForms", "DrawTitleBar");
  log.LogError(false, "9", "Subscript out of range", "zrForms", "GetInfo");

  ASSERT_EQ(desktop.boxes.size(), 1u);
  // The box has no owner and uses style 16.
  EXPECT_EQ(desktop.boxes[0].owner, nullptr);
  EXPECT_EQ(desktop.boxes[0].caption, "Varnok - ERROR");
  EXPECT_EQ(desktop.boxes[0].style, 16);
  EXPECT_EQ(desktop.boxes[0].text,
            "Error occured: 91\r\nDescription: Object variable not set\r\nModule: zrForms\r\n"
            "Function: DrawTitleBar");
  EXPECT_EQ(LogFile(),
            "#2024-02-03 04:05:06#,\"91\",\"Object variable not set\",\"zrForms\","
            "\"DrawTitleBar\",\"Varnok v1.0.2\",\"alice\",\"DESK-7\"\r\n"
            "#2024-02-03 04:05:06#,\"9\",\"Subscript out of range\",\"zrForms\",\"GetInfo\","
            "\"Varnok v1.0.2\",\"alice\",\"DESK-7\"\r\n");
}

TEST_F(SkinErrorLog, MissingFolderLosesTheRecordOnly) {
  // With the folder missing, the box still appears, the folder is not created and no log file is
  // written anywhere.
  process.folder = (dir / "gone").string();
  log.LogError(true, "5", "", "zrForms", "Refresh");
  EXPECT_EQ(desktop.boxes.size(), 1u);
  EXPECT_FALSE(fs::exists(dir / "gone"));
  EXPECT_FALSE(fs::exists(dir / "ErrorLog.txt"));
}

TEST_F(SkinErrorLog, TrapReportsUnderTheProcedureAndSkipsTheRest) {
  bool finished = false;
  Trap(log, procedures::Let_Style, [&] {
    // Trap catches the throw, so the assignment after it never runs.
    throw RuntimeError(380, "Invalid property value");
    finished = true;
  });
  EXPECT_FALSE(finished);

  Trap(log, procedures::Refresh, [&] { finished = true; });
  EXPECT_TRUE(finished);

  // A thrown int carries no number, so its record has an empty number and "Unknown error"; Report
  // logs a Fault directly, without running anything.
  Trap(log, procedures::sc_AddMsg, [] { throw 42; });
  Report(log, Fault{6, "Overflow", procedures::FormMenuAdd});

  // Three boxes, since the Refresh trap finished without a throw.
  ASSERT_EQ(desktop.boxes.size(), 3u);
  EXPECT_EQ(desktop.boxes[0].text,
            "Error occured: 380\r\nDescription: Invalid property value\r\nModule: zrForms\r\n"
            "Function: Let Style");
  EXPECT_EQ(LogFile(),
            "#2024-02-03 04:05:06#,\"380\",\"Invalid property value\",\"zrForms\",\"Let Style\","
            "\"Varnok v1.0.2\",\"alice\",\"DESK-7\"\r\n"
            "#2024-02-03 04:05:06#,\"\",\"Unknown error\",\"zrForms\",\"sc_AddMsg\","
            "\"Varnok v1.0.2\",\"alice\",\"DESK-7\"\r\n"
            "#2024-02-03 04:05:06#,\"6\",\"Overflow\",\"zrForms\",\"FormMenuAdd\","
            "\"Varnok v1.0.2\",\"alice\",\"DESK-7\"\r\n");
}

// A canvas whose drawing runs out of memory, and a theme that cannot name its scheme.
class FailingCanvas : public varnok::fakes::RecordingCanvas {
 public:
  // bad_alloc maps to error number 7.
  void Line(int, int, int, int, uint32_t) override { throw std::bad_alloc(); }
};
class FailingTheme : public varnok::platform::Theme {
 public:
  bool IsAppThemed() override { return true; }
  std::optional<std::string> ColorSchemeName(varnok::platform::WindowHandle) override {
    throw RuntimeError(5, "Invalid procedure call");
  }
  std::optional<uint32_t> TranslateColor(uint32_t color) override { return color; }
};

// A failure inside a procedure that has no log at hand is reported under the innermost
// listed procedure's name by the Trap that catches it.
TEST_F(SkinErrorLog, FailuresBelowTheTrapKeepTheInnermostProcedureName) {
  FailingCanvas dc;
  FailingTheme theme;
  State state;
  // The failure starts in APILineEx, so that name wins over the DrawTitleBar the trap was given.
  Trap(log, procedures::DrawTitleBar, [&] { APILineEx(dc, 0, 0, 5, 0, 0); });
  Trap(log, procedures::DrawTitleBar, [&] {
    DrawGradientInRectangle(dc, 0, 0xFFFFFF, 0, 0, 10, 10, kGradientTopDown, false, 0, 1);
  });
  // The theme's failure comes through SetThemeColor and is reported under GetGradientColor with
  // the thrown number and text.
  Trap(log, procedures::Refresh, [&] { SetThemeColor(state, theme, 7); });
  ASSERT_EQ(desktop.boxes.size(), 3u);
  EXPECT_NE(desktop.boxes[0].text.find("Function: APILineEx"), std::string::npos);
  // The gradient's first line fails: the line's procedure, not the gradient's, names it.
  EXPECT_NE(desktop.boxes[1].text.find("Function: APILineEx"), std::string::npos);
  EXPECT_EQ(desktop.boxes[2].text,
            "Error occured: 5\r\nDescription: Invalid procedure call\r\nModule: zrForms\r\n"
            "Function: GetGradientColor");
}

TEST(SkinTrap, ErrorNumbers) {
  // A RuntimeError gives its own number, a system_error its errno value, bad_alloc 7, out_of_range
  // 9, and any other logic_error an empty number.
  EXPECT_EQ(ErrorNumber(RuntimeError(91, "x")), "91");
  EXPECT_EQ(ErrorNumber(std::system_error(std::make_error_code(std::errc::permission_denied))),
            std::to_string(EACCES));
  EXPECT_EQ(ErrorNumber(std::bad_alloc()), "7");
  EXPECT_EQ(ErrorNumber(std::out_of_range("x")), "9");
  EXPECT_EQ(ErrorNumber(std::logic_error("x")), "");
}
