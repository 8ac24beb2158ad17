// The device list: the IDs of the USB devices that act as keys. New devices' IDs are added
// to the list while the window is loaded; the add button stores every line, the delete
// button removes the selected line's device.
#pragma once

#include "app/Window.h"

namespace varnok::app {
class Program;
}

namespace varnok::ui {

class frmAddUsb : public app::Window {
 public:
  explicit frmAddUsb(app::Program& program);

  void Control_Click(std::string_view control) override;

 protected:
  platform::FormLayout Layout() const override;
  void Form_Load() override;
  void Form_Unload(int& cancel) override;

 private:
  void cmdShowAll_Click();
  void cmdOK_Click();
  void cmdDel_Click();
  // A database that can no longer be read or written ends the program as a damaged one.
  [[noreturn]] void EndDamaged(const char* what, const std::exception& e);

  app::Program& program_;
};

}  // namespace varnok::ui
