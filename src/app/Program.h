// One running program: its process-wide state, its platform and its windows.
#pragma once

#include <memory>
#include <string_view>

#include "state/ProcessState.h"
#include "config/Secrets.h"
#include "platform/Platform.h"

namespace varnok::app {

class frmMain;
class Window;
}  // namespace varnok::app
namespace varnok::lock {
class frmLock;
class frmLogon;
class SessionLock;
}  // namespace varnok::lock
namespace varnok::ui {
class frmAddUsb;
class frmAbout;
}  // namespace varnok::ui
namespace varnok::hotkeys {
class HotKey;
}
namespace varnok::shell {
class Reg;
}
namespace varnok::skin {
class zrForms;
}
namespace varnok::app {

class Program {
 public:
  Program(platform::Platform platform, config::Secrets secrets);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Creates the settings window; its load sequence runs, then the program watches the
  // session (its lock request, sleep, the screen saver). Returns when that is done (or the
  // sequence ended the program through the platform).
  void Start();

  state::ProcessState& State() { return state_; }
  platform::Platform& Platform() { return platform_; }
  const config::Secrets& Secrets() const { return secrets_; }
  frmMain& Main() { return *main_; }
  bool Started() const { return main_ != nullptr; }
  lock::frmLock& Lock() { return *lock_; }
  lock::frmLogon& Logon() { return *logon_; }
  ui::frmAddUsb& AddUsb() { return *addUsb_; }
  ui::frmAbout& About() { return *about_; }
  hotkeys::HotKey& HotKey() { return *hotKey_; }
  shell::Reg& Reg() { return *reg_; }
  // The skin control a window wears, by the window's name; null when that window wears
  // none or is not loaded. The simulated desktop reads its state and sets its properties.
  skin::zrForms* Skin(std::string_view form);

  // Before the program ends from the logon dialog: the keyboard filter goes, and a lock
  // that is still up gives the desktop back, so no panel stays hidden after the end.
  void ReleaseDesktopForExit();

  // The database cannot serve: says so, closes it, unloads `caller`, gives the desktop
  // back and ends the program.
  [[noreturn]] void EndWithDamagedDatabase(Window& caller);

 private:
  platform::Platform platform_;
  config::Secrets secrets_;
  state::ProcessState state_;
  std::unique_ptr<frmMain> main_;
  std::unique_ptr<lock::frmLock> lock_;
  std::unique_ptr<lock::frmLogon> logon_;
  std::unique_ptr<ui::frmAddUsb> addUsb_;
  std::unique_ptr<ui::frmAbout> about_;
  std::unique_ptr<hotkeys::HotKey> hotKey_;
  std::unique_ptr<shell::Reg> reg_;
  std::unique_ptr<lock::SessionLock> sessionLock_;
};

}  // namespace varnok::app
