// The notification area through QSystemTrayIcon: one icon per (window, id). Its clicks go
// to the window's procedure as the icon's callback message, with the mouse messages the
// platform reports in lParam; the logic pops up its own menu, so the icon has none.
#pragma once

#include <QSystemTrayIcon>

#include <map>
#include <memory>
#include <utility>

#include "platform/Tray.h"
#include "platform/WindowProcedures.h"

namespace varnok::platform {

class QtTray : public Tray {
 public:
  explicit QtTray(WindowProcedures& procedures);
  ~QtTray() override;
  QtTray(const QtTray&) = delete;
  QtTray& operator=(const QtTray&) = delete;

  // An icon is shown even while no panel offers a notification area; it docks as soon as
  // one appears.
  bool Shell_NotifyIcon(uint32_t message, const NOTIFYICONDATA& data) override;

 private:
  using Key = std::pair<WindowHandle, uint32_t>;
  // Hidden at once, deleted once control is back in the event loop: a click's handler may
  // delete its own icon.
  struct HideAndDelete {
    void operator()(QSystemTrayIcon* icon) const;
  };
  struct Entry {
    std::unique_ptr<QSystemTrayIcon, HideAndDelete> icon;
    uint32_t callbackMessage = 0;  // 0: the window hears nothing
  };

  static void Apply(Entry& entry, const NOTIFYICONDATA& data);
  void OnActivated(Key key, QSystemTrayIcon::ActivationReason reason);

  WindowProcedures& procedures_;
  std::map<Key, Entry> icons_;
};

}  // namespace varnok::platform
