#include "platform/qt/TrayIcon.h"

#include <array>
#include <string_view>

#include "platform/Keys.h"
#include "platform/Messages.h"
#include "platform/qt/ProgramIcon.h"
#include "platform/qt/QtText.h"

namespace varnok::platform {

namespace {

constexpr size_t kTipBytes = 63;

// The tip within its 63 bytes, never cut inside a UTF-8 character.
std::string_view Tip(std::string_view tip) {
  if (tip.size() <= kTipBytes) return tip;
  size_t end = kTipBytes;
  while (end > 0 && (static_cast<unsigned char>(tip[end]) & 0xC0) == 0x80) --end;
  return tip.substr(0, end);
}

}  // namespace

void QtTray::HideAndDelete::operator()(QSystemTrayIcon* icon) const {
  icon->hide();
  icon->deleteLater();
}

QtTray::QtTray(WindowProcedures& procedures) : procedures_(procedures) {}
QtTray::~QtTray() = default;

bool QtTray::Shell_NotifyIcon(uint32_t message, const NOTIFYICONDATA& data) {
  const Key key{data.hWnd, data.uID};
  auto it = icons_.find(key);
  switch (message) {
    case NIM_ADD: {
      if (it != icons_.end()) return false;
      Entry entry;
      entry.icon.reset(new QSystemTrayIcon);
      QObject::connect(
          entry.icon.get(), &QSystemTrayIcon::activated, entry.icon.get(),
          [this, key](QSystemTrayIcon::ActivationReason reason) { OnActivated(key, reason); });
      // The platform always shows some picture; an icon without one gets the program's.
      entry.icon->setIcon(icons::Program());
      Apply(entry, data);
      entry.icon->show();
      icons_.emplace(key, std::move(entry));
      return true;
    }
    case NIM_MODIFY:
      if (it == icons_.end()) return false;
      Apply(it->second, data);
      return true;
    case NIM_DELETE:
      if (it == icons_.end()) return false;
      icons_.erase(it);
      return true;
    default:
      return false;
  }
}

void QtTray::Apply(Entry& entry, const NOTIFYICONDATA& data) {
  if (data.uFlags & NIF_MESSAGE) entry.callbackMessage = data.uCallbackMessage;
  if (data.uFlags & NIF_ICON)
    if (const QIcon icon = icons::FromHandle(data.hIcon); !icon.isNull()) entry.icon->setIcon(icon);
  if (data.uFlags & NIF_TIP) entry.icon->setToolTip(ToQ(Tip(data.szTip)));
}

void QtTray::OnActivated(Key key, QSystemTrayIcon::ActivationReason reason) {
  // A click is a press and a release, as the platform reports them; Qt names only the press.
  std::array<uint32_t, 2> messages{};
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      messages = {WM_LBUTTONDOWN, WM_LBUTTONUP};
      break;
    case QSystemTrayIcon::DoubleClick:
      messages = {WM_LBUTTONDBLCLK, WM_LBUTTONUP};
      break;
    case QSystemTrayIcon::Context:
      messages = {WM_RBUTTONDOWN, WM_RBUTTONUP};
      break;
    default:
      return;
  }
  for (uint32_t mouse : messages) {
    // Looked up each time: the window's procedure may delete the icon.
    auto it = icons_.find(key);
    if (it == icons_.end() || it->second.callbackMessage == 0) return;
    procedures_.Send(key.first, it->second.callbackMessage, key.second,
                     static_cast<intptr_t>(mouse));
  }
}

}  // namespace varnok::platform
