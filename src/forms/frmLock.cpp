/*
 * The lock window covers the screen and also hosts the tray menu without being shown.
 * LockScreenFun hides the taskbar, stretches the window over the screen, installs a low-level
 * keyboard hook through hook_, starts the checkTask_ guard and keeps a locked mark, and
 * Form_Unload undoes each step. On a Wayland session the lock is handed to the login manager
 * instead. Form_Load must run before any lock, because it creates the timer that LockScreenFun
 * enables. The double-click and the logon key open the logon dialog only while isCheckUsb is set.
 */
#include "forms/frmLock.h"

#include <string>

#include "config/ADO.h"
#include "forms/frmAbout.h"
#include "forms/frmLogon.h"
#include "forms/frmMain.h"
#include "hotkeys/HotKeyText.h"
#include "lock/LockedMark.h"
#include "platform/Messages.h"

namespace varnok::forms {

namespace {
constexpr const char* kLogonTitle = "登陆验证";
constexpr const char* kWaylandRefusedCaption = "提示";
constexpr const char* kWaylandRefused =
    "无法锁定屏幕！这是 Wayland 会话，本程序的锁屏在这里只能遮住 X11 程序，"
    "而系统中没有可以锁定会话的登录管理器。";
}  // namespace

frmLock::frmLock(const Context& context)
    : Window(context.platform), ctx_(context), hook_(context.platform.keyboard) {}

platform::FormLayout frmLock::Layout() const {
  platform::FormLayout f;
  f.name = "frmLock";
  f.role = platform::WindowRole::LockCover;
  f.borderless = true;
  f.menus.push_back({"tray",
                     "tray",
                     {{"showMain", "显示主界面(&S)"},
                      {"addUsb", "设置USB设备(&A)"},
                      {"lockScreen", "锁定屏幕(&L)"},
                      {"split1", "-"},
                      {"exitApp", "退出程序(&C)"},
                      {"aboutApp", "关于程序(&U)"}}});
  return f;
}

void frmLock::Menu_Click(std::string_view item) {
  state::ProcessState& st = ctx_.state;
  frmMain& main = ctx_.windows.Main();
  if (item == "showMain") {
    // Only the first request opens the dialog; frmLogon's unload resets isRunOnce to 0, so
    // repeated clicks while it is open do nothing.
    ++main.isRunOnce;
    if (main.isRunOnce == 1) ctx_.windows.Logon().Show();
  } else if (item == "addUsb") {
    // frmLogon::Proceed reads this flag after a correct password, opens the device list and clears
    // it.
    st.IsAddUsb = true;
    ctx_.windows.Logon().Show();
  } else if (item == "lockScreen") {
    main.Hide();
    LockScreenFun();
  } else if (item == "exitApp") {
    ctx_.windows.Logon().Show();
    // Proceed tests IsExitApp before any other flag, so a correct password ends the program.
    st.IsExitApp = true;
    WaitForLogon();
  } else if (item == "aboutApp") {
    ctx_.windows.About().Show();
  }
}

void frmLock::WaitForLogon() {
  // The dialog is found by its caption, polled every 200 ms.
  while (platform_.desktopWindows.FindWindow({}, kLogonTitle) != 0) {
    platform_.loop.Sleep(200);
    platform_.loop.DoEvents();
  }
}

void frmLock::Form_Load() {
  checkTask_ =
      platform_.timers.CreateTimer("frmLock.checkTask", 100, [this] { checkTask_Timer(); });
}

void frmLock::LockScreenFun() {
  state::ProcessState& st = ctx_.state;
  // A second call would install a second hook and overwrite KeyHookHandle.
  if (st.IsLocked) return;
  if (st.IsWayland) {
    LockSessionInstead();
    return;
  }
  platform::Form& f = Form();

  // Kept so Form_Unload can show the taskbar again.
  TaskbarHwnd = platform_.desktopWindows.FindWindow("Shell_TrayWnd", nullptr);
  platform_.desktopWindows.ShowWindow(TaskbarHwnd, platform::SW_HIDE);

  f.Move(0, 0, platform_.screen.ScreenWidth(), platform_.screen.ScreenHeight());

  const intptr_t style = platform_.ownWindows.GetWindowLong(f.Handle(), platform::GWL_EXSTYLE);
  platform_.ownWindows.SetWindowLong(f.Handle(), platform::GWL_EXSTYLE,
                                     style | platform::WS_EX_LAYERED);
  // An alpha of 5 out of 255 leaves the cover almost invisible while it still takes the pointer.
  platform_.ownWindows.SetLayeredWindowAttributes(f.Handle(), 0, 5, platform::LWA_ALPHA);

  // Kept in shared state so Form_Unload and the exit path can remove it.
  st.KeyHookHandle = platform_.keyboard.SetWindowsHookEx(
      platform::WH_KEYBOARD_LL,
      [this](int nCode, uintptr_t wParam, const platform::KBDLLHOOKSTRUCT* lParam) {
        return hook_.KeyHookProc(nCode, wParam, lParam);
      });

  checkTask_->SetEnabled(true);
  st.IsLocked = true;
  lock::KeepLockedMark(platform_.kept, platform_.log);
  f.Show();
  platform_.session.SetLockedHint(true);
}

void frmLock::LockSessionInstead() {
  std::string why;
  // On failure, LockSession fills why, which goes into the log line; only a success is counted.
  if (platform_.session.LockSession(why)) {
    ++sessionLocksTaken_;
    platform_.log.LogEvent(
        "lock: Wayland session: the login manager was asked to lock it; an X11 lock would "
        "cover only the X11 programs");
    return;
  }
  platform_.log.LogEvent(
      "lock refused: Wayland session, where an X11 lock would cover only the "
      "X11 programs, and " +
      why);
  platform_.boxes.MessageBox(nullptr, kWaylandRefused, kWaylandRefusedCaption,
                             platform::MB_ICONERROR);
}

void frmLock::checkTask_Timer() {
  const platform::WindowHandle foreground = platform_.desktopWindows.GetForegroundWindow();
  if (foreground == 0) return;
  // Only this window and the logon dialog, matched by caption, are spared. Every other foreground
  // window is asked to close by a posted WM_CLOSE, which it can refuse.
  if (foreground != Form().Handle() &&
      platform_.desktopWindows.GetWindowText(foreground) != kLogonTitle)
    platform_.desktopWindows.PostMessage(foreground, platform::WM_CLOSE, 0, 0);
}

void frmLock::Form_DblClick() {
  // isCheckUsb is set when USB checking is off or the device list is empty, so only then can the
  // user reach the password without a key.
  if (!ctx_.windows.Main().isCheckUsb) return;
  ctx_.windows.Logon().Show();
}

void frmLock::Form_KeyDown(int keyCode, int shift) {
  (void)shift;  // the logon key matches with any modifiers held
  if (!ctx_.windows.Main().isCheckUsb) return;
  std::string logonKey;
  try {
    ado::Recordset rs;
    // Read again on every key press, so a changed logon key takes effect at once.
    rs.Open(ado::Source::Table("Config"), *ctx_.state.AdoConn);
    // Without a row there is no logon key to compare: the key is ignored.
    if (rs.IsBOF()) return;
    logonKey = rs.Text("logonHotKeyName");
  } catch (const ado::Error& e) {
    platform_.log.LogEvent(std::string("logon key not read: ") + e.what());
    return;
  }
  if (hotkeys::GetKeyCode(logonKey) == keyCode) {
    ctx_.windows.Logon().Show();
    ctx_.windows.Logon().Form().SetFocus("textPwd");
  }
}

void frmLock::Form_Unload(int& cancel) {
  (void)cancel;  // an unlock is never refused
  state::ProcessState& st = ctx_.state;
  // This runs even when nothing was locked; TaskbarHwnd is still 0 if LockScreenFun never hid the
  // taskbar.
  platform_.desktopWindows.ShowWindow(TaskbarHwnd, platform::SW_SHOW);
  checkTask_->SetEnabled(false);
  const bool wasLocked = st.IsLocked;
  st.IsLocked = false;
  // The lock window also serves the tray's menu: its unload alone is no unlock.
  if (wasLocked) {
    platform_.session.SetLockedHint(false);
    lock::DropLockedMark(platform_.kept, platform_.log);
  }
  // Gone once: the exit path finds no hook left to remove.
  st.KeyHookHandle.reset();
  // The timer belongs to the window and goes with it.
  checkTask_.reset();
}

}  // namespace varnok::forms
