// What a correct password does, by the request flags at the moment OK is pressed: the
// exit request wins over the device list, both over the settings request, and the
// unlock comes last. A database damaged after the start ends the check instead.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "app/Program.h"
#include "config/PasswordCipher.h"
#include "config/Schema.h"
#include "config/Sqlite.h"
#include "forms/frmLock.h"
#include "forms/frmLogon.h"
#include "forms/frmMain.h"
#include "platform/sim/SimInstance.h"

using namespace varnok;

namespace {

struct Flags {
  bool exitApp, addUsb;
  int runOnce;
};

// Runs the program on the simulated desktop, locked with the logon dialog open, lets
// `prepare` change what it likes, presses OK with the right password and returns what that
// printed.
std::string PressOk(const std::function<void(app::Program&, const std::string& db)>& prepare,
                    bool* ended) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("varnok-logon-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string db = (dir / "UsbConfig.mdb").string();
  const config::Secrets secrets;
  config::CreateDeliveredDatabase(db, secrets.databasePassword,
                                  cipher::EncryptText(secrets.cipherKey, "pw"), true);

  std::ostringstream out;
  sim::SimWorld world(out);
  world.exeDir = dir.string();
  world.runModal = [](sim::SimBox& box) { box.closed = true; };  // every box is dismissed
  sim::SimInstance inst(world, "", false);
  inst.program = std::make_unique<app::Program>(inst.Services(), secrets);
  app::Program& p = *inst.program;
  p.Start();
  p.Lock().LockScreenFun();
  p.Logon().Show();
  prepare(p, db);
  p.Logon().Form().SetText("textPwd", "pw");

  const auto before = out.str().size();
  *ended = false;
  try {
    p.Logon().Control_Click("cmdOK");
  } catch (const sim::ProgramEnded&) {
    *ended = true;
  }
  fs::remove_all(dir);
  return out.str().substr(before);
}

std::string ProceedWith(const Flags& flags, bool* ended) {
  return PressOk(
      [&flags](app::Program& p, const std::string&) {
        p.State().IsExitApp = flags.exitApp;
        p.State().IsAddUsb = flags.addUsb;
        p.Main().isRunOnce = flags.runOnce;
      },
      ended);
}

}  // namespace

TEST(LogonFlags, TheFirstPendingRequestDecides) {
  struct Case {
    Flags flags;
    bool ends;
    const char* transcript;
  } cases[] = {
      // Exit: the filter goes, the desktop is given back, the tray icon and the
      // subscriptions end.
      {{true, true, 1},
       true,
       "window frmLogon unload\nhook remove\ntaskbar show\ntimer frmLock.checkTask off\n"
       "window frmLock unload\ntray delete\nusb cancel UsbAdd\nusb cancel UsbLost\n"
       "usb cancel UsbExit\nexit\n"},
      {{true, false, 0},
       true,
       "window frmLogon unload\nhook remove\ntaskbar show\ntimer frmLock.checkTask off\n"
       "window frmLock unload\ntray delete\nusb cancel UsbAdd\nusb cancel UsbLost\n"
       "usb cancel UsbExit\nexit\n"},
      // The device list opens and the request is used up; the lock stays.
      {{false, true, 1},
       false,
       "window frmLogon unload\nwindow frmAddUsb load\nwindow frmAddUsb show\n"},
      // A settings request shows the settings window; the lock stays.
      {{false, false, 1}, false, "window frmLogon unload\nwindow frmMain show\n"},
      // Anything else unlocks.
      {{false, false, 0},
       false,
       "timer frmLock.checkTask off\ntaskbar show\nhook remove\nwindow frmLock unload\n"
       "window frmLogon unload\n"},
      {{false, false, 2},
       false,
       "timer frmLock.checkTask off\ntaskbar show\nhook remove\nwindow frmLock unload\n"
       "window frmLogon unload\n"},
  };
  for (const auto& c : cases) {
    bool ended = false;
    EXPECT_EQ(ProceedWith(c.flags, &ended), c.transcript)
        << "IsExitApp=" << c.flags.exitApp << " IsAddUsb=" << c.flags.addUsb
        << " isRunOnce=" << c.flags.runOnce;
    EXPECT_EQ(ended, c.ends);
  }
}

TEST(LogonFlags, ADatabaseDamagedAfterTheStartEndsTheCheck) {
  // Another program empties or drops the Config table while the dialog is open.
  for (const char* sql : {"DELETE FROM Config", "DROP TABLE Config"}) {
    bool ended = false;
    const std::string printed = PressOk(
        [sql](app::Program&, const std::string& db) {
          auto other = ado::OpenDatabase(db, config::Secrets().databasePassword);
          sqlite::Statement(other->Handle(), sql).Run();
        },
        &ended);
    EXPECT_TRUE(ended) << sql;
    // Said before anything of the lock goes, which is only the desktop given back at the end.
    const size_t said =
        printed.find("msgbox - 16 \"提示\" \"数据库被破坏！！请到网站重新下载！！\"");
    EXPECT_NE(said, std::string::npos) << sql << ":\n" << printed;
    EXPECT_LT(said, printed.find("hook remove")) << sql << ":\n" << printed;
  }
}
