// The logon dialog: the password check in front of every protected action. What a
// correct password does is chosen by the request flags, tested in this order: end the
// program, open the device list, show the settings window, else unlock.
#pragma once

#include <memory>

#include "forms/Window.h"
#include "forms/Windows.h"
#include "lock/LogonThrottle.h"

namespace varnok::forms {

class frmLogon : public Window {
 public:
  explicit frmLogon(const Context& context);

  void Control_Click(std::string_view control) override;
  // Another program holds the keyboard or the pointer while locked (or no longer does): the
  // dialog says so, now or when it next opens, so no password is typed into that program.
  void InputTaken(bool taken);

 protected:
  platform::FormLayout Layout() const override;
  void Form_Load() override;
  void Form_Unload(int& cancel) override;
  std::string_view SkinProperties() const override;

 private:
  void cmdOK_Click();
  // While tries are refused the dialog says for how long, counting down each second.
  void ShowWait();
  void tmrWait_Timer();
  // The password is correct: carry out what was asked for.
  void Proceed();
  // The brake as the last start left it, and kept for the next one after every change.
  void RestoreThrottle();
  void KeepThrottle();
  // Ends the program from a state in which the desktop may still be locked.
  [[noreturn]] void EndDamaged();

  const Context ctx_;
  // Kept while the dialog comes and goes, and across starts: neither closing the dialog nor
  // ending the program undoes the wait.
  lock::LogonThrottle throttle_;
  bool keepFailureLogged_ = false;
  bool inputTaken_ = false;
  std::unique_ptr<platform::Timer> tmrWait_;
};

}  // namespace varnok::forms
