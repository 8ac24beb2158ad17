#include "forms/frmLogon.h"

#include "config/ADO.h"
#include "config/PasswordCipher.h"
#include "config/Wipe.h"
#include "forms/frmAddUsb.h"
#include "forms/frmLock.h"
#include "forms/frmMain.h"
#include "shell/tray.h"

namespace varnok::forms {

namespace {
constexpr const char* kWrongPassword = "密码错误！！";
constexpr const char* kConnectFailed = "连接数据库未成功！";
constexpr const char* kThrottleName = "logon-wait";
constexpr const char* kInputTaken = "警告：另一程序夺走了键盘，请勿输密码！";

std::string WaitText(int seconds) {
  return "密码错误次数过多，请" + std::to_string(seconds) + "秒后再试";
}
}  // namespace

frmLogon::frmLogon(const Context& context) : Window(context.platform), ctx_(context) {
  RestoreThrottle();
}

void frmLogon::RestoreThrottle() {
  const std::optional<std::string> text = platform_.kept.Read(kThrottleName);
  if (!text) return;
  const std::optional<lock::LogonThrottle::Kept> kept = lock::LogonThrottle::Parse(*text);
  if (!kept) {
    platform_.log.LogEvent("logon wait: the kept state is unreadable; the count starts again");
    return;
  }
  throttle_ = lock::LogonThrottle::FromKept(*kept, platform_.loop.GetTickCount(),
                                            platform_.kept.NowUnixMs());
}

void frmLogon::KeepThrottle() {
  const lock::LogonThrottle::Kept kept =
      throttle_.ToKept(platform_.loop.GetTickCount(), platform_.kept.NowUnixMs());
  if (platform_.kept.Write(kThrottleName, lock::LogonThrottle::Format(kept)) || keepFailureLogged_)
    return;
  // Once per run: the brake still holds while the program runs.
  keepFailureLogged_ = true;
  platform_.log.LogEvent("logon wait: not kept in the state folder; a restart would forget it");
}

// zrForm: only the close button; the dialog is neither maximised nor minimised.
std::string_view frmLogon::SkinProperties() const {
  return "MaxButton = False\n"
         "MinButton = False\n";
}

platform::FormLayout frmLogon::Layout() const {
  using platform::AddControl;
  using platform::ControlKind;
  platform::FormLayout f;
  f.name = "frmLogon";
  f.caption = "登陆验证";
  f.role = platform::WindowRole::OverLock;
  f.drawnFrame = true;  // zrForm
  f.startsCentred = true;
  f.width = 4335;
  f.height = 2460;
  AddControl(f, ControlKind::TextBox, "textPwd", "", 1920, 1020, 2055, 270).password = true;
  AddControl(f, ControlKind::Button, "cmdOK", "确定(&O)", 1080, 1680, 1095, 375).isDefault = true;
  AddControl(f, ControlKind::Button, "cmdExit", "退出(&C)", 3000, 1680, 975, 375).isCancel = true;
  AddControl(f, ControlKind::Label, "lShow", "请输入登陆密码：", 360, 1080, 1455, 255);
  // Empty until tries are refused after too many wrong passwords.
  AddControl(f, ControlKind::Label, "lWait", "", 360, 600, 3615, 255);
  // Empty unless another program holds the keyboard or the pointer while locked.
  AddControl(f, ControlKind::Label, "lTaken", "", 360, 1350, 3615, 255);
  return f;
}

void frmLogon::Form_Load() {
  tmrWait_ = platform_.timers.CreateTimer("frmLogon.tmrWait", 1000, [this] { tmrWait_Timer(); });
  platform_.ownWindows.SetWindowPos(
      Form().Handle(), platform::HWND_TOPMOST, 0, 0, 0, 0,
      platform::SWP_NOSIZE | platform::SWP_NOMOVE | platform::SWP_SHOWWINDOW);
  ShowWait();
  InputTaken(inputTaken_);
}

void frmLogon::InputTaken(bool taken) {
  inputTaken_ = taken;
  if (Loaded()) Form().SetText("lTaken", taken ? kInputTaken : "");
}

void frmLogon::ShowWait() {
  const int seconds = throttle_.SecondsLeft(platform_.loop.GetTickCount());
  Form().SetText("lWait", seconds > 0 ? WaitText(seconds) : "");
  tmrWait_->SetEnabled(seconds > 0);
}

void frmLogon::tmrWait_Timer() {
  ShowWait();
}

void frmLogon::Form_Unload(int& cancel) {
  (void)cancel;
  ctx_.windows.Main().isRunOnce = 0;
  ctx_.state.IsExitApp = false;
  // The timer belongs to the window and goes with it.
  tmrWait_.reset();
}

void frmLogon::Control_Click(std::string_view control) {
  if (control == "cmdOK")
    cmdOK_Click();
  else if (control == "cmdExit")
    Unload();
}

void frmLogon::cmdOK_Click() {
  // Refused while the wait lasts: the password is not even looked at.
  if (throttle_.SecondsLeft(platform_.loop.GetTickCount()) > 0) {
    ShowWait();
    Form().SetText("textPwd", "");
    Form().SetFocus("textPwd");
    return;
  }
  // The stored password is wiped whichever way this ends (a damaged file ends the program).
  std::string stored;
  const secret::WipeAtExit wipeStored(stored);
  try {
    ado::Recordset rs;
    rs.Open(ado::Source::Table("Config"), *ctx_.state.AdoConn);
    if (rs.IsBOF()) EndDamaged();
    stored = rs.Text("PassWord");
  } catch (const ado::Error& e) {
    platform_.log.LogEvent(std::string("password not read: ") + e.what());
    // A file another program holds for a moment is no damaged one: ending would unlock the
    // screen. The dialog stays and the user tries again.
    if (e.IsTransient()) {
      platform_.boxes.MessageBox(&Form(), kConnectFailed, "提示", platform::MB_ICONERROR);
      if (!Loaded()) return;
      Form().SetFocus("textPwd");
      return;
    }
    // A file that can no longer be read is as damaged as one without its row.
    EndDamaged();
  }
  bool right = false;
  {
    std::string typed = Form().Text("textPwd");
    std::string password = cipher::DecryptText(ctx_.secrets.cipherKey, stored);
    // Wiped once compared, before any box or window opens.
    const secret::WipeAtExit wipe(typed, password, stored);
    right = password == typed;
  }
  if (!right) {
    // Counted and kept before the box shows: ending the program while it is open must not
    // give a free try.
    throttle_.Failed(platform_.loop.GetTickCount());
    KeepThrottle();
    platform_.boxes.MessageBox(&Form(), kWrongPassword, "错误", platform::MB_ICONERROR);
    // The wait starts again once the box is gone, so all of it is seen.
    throttle_.WaitFrom(platform_.loop.GetTickCount());
    KeepThrottle();
    // The guard may have closed the dialog's box; the dialog itself stays.
    if (!Loaded()) return;
    Form().SetText("textPwd", "");
    Form().SetFocus("textPwd");
    ShowWait();
    return;
  }
  if (!throttle_.Clean()) {
    throttle_.Succeeded();
    KeepThrottle();
  }
  Proceed();
}

void frmLogon::Proceed() {
  state::ProcessState& st = ctx_.state;
  frmMain& main = ctx_.windows.Main();
  if (st.IsExitApp) {
    Unload();
    st.AdoRs.reset();
    st.IsExitApp = true;
    ReleaseDesktopForExit(ctx_);
    platform_.ownWindows.SetWindowLong(main.Form().Handle(), platform::GWL_WNDPROC, st.OrigWndProc);
    shell::TrayDelete(ctx_.state, platform_.tray);
    main.Unload();
    return;
  }
  if (st.IsAddUsb) {
    Unload();
    st.AdoRs.reset();
    ctx_.windows.AddUsb().Show();
    st.IsAddUsb = false;
    return;
  }
  if (main.isRunOnce == 1) {
    Unload();
    main.Show();
    return;
  }
  frmLock& lock = ctx_.windows.Lock();
  if (lock.Loaded() && lock.checkTask()) lock.checkTask()->SetEnabled(false);
  lock.Unload();
  Unload();
}

void frmLogon::EndDamaged() {
  EndWithDamagedDatabase(ctx_, *this);
}

}  // namespace varnok::forms
