// What a correct password does, by the request flags at the moment OK is pressed: the
// exit request wins over the device list, both over the settings request, and the
// unlock comes last.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "app/Program.h"
#include "app/frmMain.h"
#include "config/Controls.h"
#include "config/Schema.h"
#include "lock/frmLock.h"
#include "lock/frmLogon.h"
#include "platform/sim/SimInstance.h"

using namespace varnok;

namespace {

struct Flags {
  bool exitApp, addUsb;
  int runOnce;
};

// Runs the program on the simulated desktop, locked, with the given requests pending,
// and returns what pressing OK with the right password printed.
std::string ProceedWith(const Flags& flags, bool* ended) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("varnok-logon-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const config::Secrets secrets;
  config::CreateDeliveredDatabase((dir / "UsbConfig.mdb").string(), secrets.databasePassword,
                                  controls::EncryptText(secrets.cipherKey, "pw"), true);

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
  p.State().IsExitApp = flags.exitApp;
  p.State().IsAddUsb = flags.addUsb;
  p.Main().isRunOnce = flags.runOnce;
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

}  // namespace

TEST(LogonFlags, TheFirstPendingRequestDecides) {
  struct Case {
    Flags flags;
    bool ends;
    const char* transcript;
  } cases[] = {
      // Exit: the filter goes, the desktop is given back, the subscriptions end.
      {{true, true, 1},
       true,
       "window frmLogon unload\nhook remove\ntaskbar show\ntimer frmLock.checkTask off\n"
       "window frmLock unload\nusb cancel UsbAdd\nusb cancel UsbLost\nusb cancel UsbExit\n"
       "exit\n"},
      {{true, false, 0},
       true,
       "window frmLogon unload\nhook remove\ntaskbar show\ntimer frmLock.checkTask off\n"
       "window frmLock unload\nusb cancel UsbAdd\nusb cancel UsbLost\nusb cancel UsbExit\n"
       "exit\n"},
      // The device list request is used up; the lock stays.
      {{false, true, 1}, false, "window frmLogon unload\n"},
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
