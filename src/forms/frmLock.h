// The lock window: while it is up it covers the screen, the taskbar is hidden, the
// keyboard filter runs and the guard closes every other window that takes the
// foreground. Unloading it unlocks.
#pragma once

#include <memory>

#include "forms/Window.h"
#include "forms/Windows.h"
#include "lock/KeyHook.h"

namespace varnok::forms {

class frmLock : public Window {
 public:
  explicit frmLock(const Context& context);

  // Covers the screen and starts the filter and the guard. Does nothing while locked:
  // a second filter would outlive the unlock. Every lock passes here: on a Wayland session
  // it asks the login manager to lock the session instead, and refuses, saying why, when
  // there is none to ask.
  void LockScreenFun();
  // How many locks the login manager has taken on a Wayland session: its own locker covers.
  unsigned SessionLocksTaken() const { return sessionLocksTaken_; }
  // The guard's tick: closes a foreign foreground window.
  void checkTask_Timer();
  platform::Timer* checkTask() { return checkTask_.get(); }

  void Form_DblClick() override;
  void Form_KeyDown(int keyCode, int shift) override;
  // The items of the tray menu, which this window hosts without being shown.
  void Menu_Click(std::string_view item) override;

 protected:
  platform::FormLayout Layout() const override;
  void Form_Load() override;
  void Form_Unload(int& cancel) override;

 private:
  // Waits while the logon dialog is open, letting events run: a right password ends the
  // program from inside the wait.
  void WaitForLogon();
  // The Wayland way of LockScreenFun: the program shows no lock and claims none.
  void LockSessionInstead();

  const Context ctx_;
  lock::KeyHook hook_;
  std::unique_ptr<platform::Timer> checkTask_;
  platform::WindowHandle TaskbarHwnd = 0;
  unsigned sessionLocksTaken_ = 0;
};

}  // namespace varnok::forms
