// The device list: the IDs of the USB devices that act as keys. New devices' IDs are added
// to the list while the window is loaded; the add button stores every line, the delete
// button removes the selected line's device.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "forms/Window.h"
#include "forms/Windows.h"
#include "platform/SecurityKeys.h"

namespace varnok::ado {
class Error;
}

namespace varnok::forms {

class frmAddUsb : public Window {
 public:
  explicit frmAddUsb(const Context& context);

  void Control_Click(std::string_view control) override;

 protected:
  platform::FormLayout Layout() const override;
  void Form_Load() override;
  void Form_Unload(int& cancel) override;

 private:
  void cmdShowAll_Click();
  void cmdOK_Click();
  void cmdDel_Click();
  // After an add: each added device that is a security key is bound in turn, the user
  // touching it when the window asks.
  void BindNext();
  void Bound(const std::string& id, const platform::BindResult& result);
  // A key left unbound: the event log says why, a box tells the user.
  void Unbound(const std::string& id, const std::string& why, const std::string& detail,
               const char* message);
  // Logs the failure; a damaged database ends the program, a busy or read-only one is said.
  void Failed(const char* what, const ado::Error& e);

  const Context ctx_;
  std::deque<std::string> toBind_;
  std::unique_ptr<platform::KeyRequest> binding_;  // the key being bound, if any
};

// A list line's device ID: a bound key's line carries a mark after its ID.
std::string LineDeviceId(const std::string& line);

}  // namespace varnok::forms
