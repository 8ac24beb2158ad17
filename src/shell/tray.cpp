#include "shell/tray.h"
#include "platform/Messages.h"

namespace varnok::shell {

namespace {

constexpr uint32_t kRecordSize = 88;
constexpr size_t kTipBytes = 63;  // the record's 64 bytes hold the tip and its zero

// At most `max` bytes, never ending inside a UTF-8 character.
std::string_view CutUtf8(std::string_view text, size_t max) {
  if (text.size() <= max) return text;
  size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

void TrayAdd(state::ProcessState& st, platform::Tray& tray, platform::WindowHandle window,
             uint32_t id, platform::IconHandle picture, std::string_view tip) {
  platform::NOTIFYICONDATA& data = st.TrayData;
  data.cbSize = kRecordSize;
  data.hWnd = window;
  data.uID = id;
  data.uFlags = platform::NIF_MESSAGE | platform::NIF_ICON | platform::NIF_TIP;
  data.uCallbackMessage = platform::WM_MOUSEMOVE;
  data.hIcon = picture;
  data.szTip = std::string(CutUtf8(tip, kTipBytes));
  tray.Shell_NotifyIcon(platform::NIM_ADD, data);
}

void TrayDelete(state::ProcessState& st, platform::Tray& tray) {
  // No icon was shown in this run: there is nothing to name.
  if (st.TrayIcon == 0) return;
  st.TrayData.uID = static_cast<uint32_t>(st.TrayIcon);
  tray.Shell_NotifyIcon(platform::NIM_DELETE, st.TrayData);
}

void ShowTrayIcon(state::ProcessState& st, platform::Tray& tray, platform::Form& main) {
  st.TrayIcon = main.Icon();
  // The icon's handle names it too.
  TrayAdd(st, tray, main.Handle(), static_cast<uint32_t>(st.TrayIcon), st.TrayIcon, "Varnok");
}

}  // namespace varnok::shell
