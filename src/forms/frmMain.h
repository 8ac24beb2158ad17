// The settings window: the program's startup window, whose life is the program's life.
// Loading it runs the load sequence; closing it only hides it unless the program is to end.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "config/ADO.h"
#include "forms/HotKeyDispatch.h"
#include "forms/Window.h"
#include "forms/Windows.h"
#include "hotkeys/HotKeyText.h"
#include "platform/SecurityKeys.h"
#include "shell/Reg.h"

namespace varnok::forms {

class frmMain : public Window {
 public:
  explicit frmMain(const Context& context);

  // Requests for the logon dialog since it last closed; a request shows it only when
  // it brings the count from 0 to 1.
  int32_t isRunOnce = 0;
  // True when unlocking by password from the lock window is allowed: USB checking is
  // off, or on with no device registered.
  bool isCheckUsb = false;

  // Sets isCheckUsb to whether no device is registered.
  void CheckUsbList();
  // isCheckUsb as the checkUsb box and the stored devices say: true with the box unticked,
  // else whether no device is registered.
  void ApplyCheckUsb();

  bool ExitLock() const { return IsExitLock; }

  // A request for the settings window, as a double-click on the tray icon makes: the logon
  // dialog asks for the password first.
  void RequestSettings();

  void Control_Click(std::string_view control) override;
  void Control_Select(std::string_view control) override;
  void Control_LostFocus(std::string_view control) override;
  // The tray icon's mouse events arrive here, their code in place of x (in twips).
  void Form_MouseMove(int button, int shift, double x, double y) override;

  // A USB device appeared, disappeared or changed.
  void UsbAdd_OnObjectReady(const std::string& deviceId);
  void UsbLost_OnObjectReady(const std::string& deviceId);
  void UsbExit_OnObjectReady(const std::string& deviceId);

 protected:
  platform::FormLayout Layout() const override;
  void Form_Load() override;
  void Form_Unload(int& cancel) override;

 private:
  // Shows the damaged-database message, closes the database and ends the program.
  [[noreturn]] void EndDamaged();
  // The OK button: checks the password, registers the hot keys again, writes every
  // setting and applies them.
  void cmdOK_Click();
  // Writes the settings' nine fields into the Config row, in the file's order.
  void WriteConfig(ado::Recordset& rs, const std::string& newPassword);
  // The autorun value: the executable's folder, the separator and its name.
  std::string AutorunData() const;
  // False when the source of USB events cannot be reached.
  bool SubscribeUsb();
  // A registered device plugged in while locked: the logon dialog, at once for a device
  // without a bound key, once its key has proven itself for a bound one.
  void RegisteredDevicePlugged(const std::string& deviceId);
  void ProofAnswered(const std::string& deviceId, const platform::ProofResult& result);
  // Whether a proof's signature counter is above the one stored with the binding; if so it
  // is stored for the next proof.
  bool CounterAdvanced(const std::string& deviceId, uint32_t signCount);
  // Pulling out or a change of a registered device locks.
  void LockOnRegisteredDevice(const std::string& deviceId);
  void SplitIntoBoxes(const std::string& text, int firstBox);
  std::string DatabasePath() const;

  const Context ctx_;
  // The window procedure that takes the hot keys in place of the window's own.
  HotKeyDispatch hotKey_;
  // The registry, for the autorun value.
  shell::Reg reg_;
  bool IsExitLock = false;  // mirrors checkExitLock
  std::unique_ptr<platform::UsbSubscription> UsbAdd, UsbLost, UsbExit;
  // Proofs under way, by device ID; a device pulled out takes its proof with it.
  std::map<std::string, std::unique_ptr<platform::KeyRequest>> proofs_;
};

// The window's controls and layout.
// On a Wayland session a line below the buttons says the key cannot open the desktop's lock.
platform::FormLayout frmMainLayout(bool wayland);

}  // namespace varnok::forms
