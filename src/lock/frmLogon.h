// The logon dialog: the password check in front of every protected action. What a
// correct password does is chosen by the request flags, tested in this order: end the
// program, open the device list, show the settings window, else unlock.
#pragma once

#include "app/Window.h"

namespace varnok::app {
class Program;
}

namespace varnok::lock {

class frmLogon : public app::Window {
 public:
  explicit frmLogon(app::Program& program);

  void Control_Click(std::string_view control) override;

 protected:
  platform::FormLayout Layout() const override;
  void Form_Load() override;
  void Form_Unload(int& cancel) override;

 private:
  void cmdOK_Click();
  // The password is correct: carry out what was asked for.
  void Proceed();
  // Ends the program from a state in which the desktop may still be locked.
  [[noreturn]] void EndDamaged();

  app::Program& program_;
};

}  // namespace varnok::lock
