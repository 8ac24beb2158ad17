// The settings window's OK button: the password check, the settings written to the Config
// row, and once they are stored, the hot keys registered again and the rest applied.
#include "config/PasswordCipher.h"
#include "config/Wipe.h"
#include "forms/frmMain.h"
#include "hotkeys/HotKey.h"
#include "hotkeys/HotKeyEditor.h"
#include "shell/Reg.h"
#include "shell/tray.h"

namespace varnok::forms {

namespace {

constexpr const char* kNotice = "提示";
constexpr const char* kPasswordIncorrect = "密码不正确！！";
constexpr const char* kNewPasswordsDiffer = "两次输入的新密码不一样！！";
constexpr const char* kNewPasswordUnstorable =
    "新密码只能由英文字母、数字、空格和英文符号组成，不能有中文或其他字符！！";
constexpr const char* kSaveFailed = "连接数据库未成功！";
constexpr const char* kSaved = "设置成功！！";

const char* Flag(int value) {
  return value == 1 ? "1" : "0";
}

}  // namespace

void frmMain::cmdOK_Click() {
  state::ProcessState& st = ctx_.state;
  platform::Form& f = Form();
  const std::string& key = ctx_.secrets.cipherKey;

  // Closed before any box: events that run inside it may need the shared recordset.
  auto closeRecordset = [&st] {
    if (st.AdoRs) st.AdoRs->Close();
    st.AdoRs.reset();
  };
  // The stored password and the one to save are wiped whichever way this ends.
  std::string enciphered;
  std::string stored;
  std::string newPassword;
  const secret::WipeAtExit wipe(enciphered, stored, newPassword);
  try {
    st.AdoRs = std::make_unique<ado::Recordset>();
    st.AdoRs->Open(ado::Source::Table("Config"), *st.AdoConn);
    if (st.AdoRs->IsBOF()) EndDamaged();
    enciphered = st.AdoRs->Text("PassWord");
    stored = cipher::DecryptText(key, enciphered);
    secret::Wipe(enciphered);
  } catch (const ado::Error& e) {
    platform_.log.LogEvent(std::string("settings not read: ") + e.what());
    // A file another program holds is not a damaged one: nothing is saved, the window stays.
    if (!e.IsTransient()) EndDamaged();
    closeRecordset();
    platform_.boxes.MessageBox(&f, kSaveFailed, kNotice, platform::MB_ICONERROR);
    return;
  }

  // The boxes are read once and what they held is wiped as soon as it is compared, before
  // any box shows.
  const char* refusal = nullptr;
  {
    std::string typed = f.Text("textPwd");
    std::string confirmed = f.Text("textTruePwd");
    newPassword = f.Text("textNewPwd");
    const secret::WipeAtExit wipeTyped(typed, confirmed);
    if (stored != typed)
      refusal = kPasswordIncorrect;
    else if (newPassword != confirmed)
      refusal = kNewPasswordsDiffer;
    // The stored format keeps printable ASCII only: any other character would be dropped and
    // a shorter password, or none at all, saved in place of the one typed.
    else if (!cipher::IsStorable(newPassword))
      refusal = kNewPasswordUnstorable;
    // Both new boxes empty: the stored password is written back as it is. It stays in this
    // function rather than in a box on the screen.
    else if (newPassword.empty())
      newPassword = stored;
    secret::Wipe(stored);
  }
  if (refusal) {
    secret::Wipe(newPassword);
    closeRecordset();
    platform_.boxes.MessageBox(&f, refusal, kNotice, platform::MB_ICONERROR);
    if (refusal == kPasswordIncorrect) {
      f.SetText("textPwd", "");
      f.SetFocus("textPwd");
    } else {
      // A new password that cannot be saved as typed: both new boxes start over.
      f.SetText("textNewPwd", "");
      f.SetText("textTruePwd", "");
      f.SetFocus("textNewPwd");
    }
    return;
  }
  closeRecordset();

  try {
    // One transaction: the file holds all nine fields old or all nine new, whatever stops
    // the save (a busy or read-only file, the program killed half-way).
    ado::Transaction transaction(*st.AdoConn);
    // A recordset of its own, gone with this block whatever stops the write; the shared
    // one stays free for the events that run inside the boxes below.
    ado::Recordset rs;
    rs.Open(ado::Source::Table("Config"), *st.AdoConn);
    if (rs.IsBOF()) EndDamaged();
    WriteConfig(rs, newPassword);
    rs.Close();
    transaction.Commit();
    secret::Wipe(newPassword);
  } catch (const ado::Error& e) {
    secret::Wipe(newPassword);
    // Never a success message for settings that were not written.
    platform_.log.LogEvent(std::string("settings not written: ") + e.what());
    platform_.boxes.MessageBox(&f, kSaveFailed, kNotice, platform::MB_ICONERROR);
    return;
  }

  // Only settings that are stored are put in force: after a failed write the hot keys and
  // the pull-out lock stay as the file keeps them, and as the next start reads them.
  hotkeys::Register(platform_.keyboard, platform_.boxes, Form(), hotkeys::kProgramHotKey, true);
  hotkeys::Register(platform_.keyboard, platform_.boxes, Form(), hotkeys::kLockHotKey, true);
  IsExitLock = f.Value("checkExitLock") == 1;

  ApplyCheckUsb();

  if (f.Value("checkTray") == 1)
    shell::ShowTrayIcon(ctx_.state, platform_.tray, Form());
  else
    shell::TrayDelete(ctx_.state, platform_.tray);

  shell::Reg& reg = reg_;
  if (f.Value("checkSystemRun") == 1) {
    // The settings are saved either way; the log says why the program will not start
    // with the system.
    if (!reg.SetKeyValue(platform::HKEY_LOCAL_MACHINE, platform::kRunKey, "Varnok", AutorunData(),
                         platform::REG_SZ))
      platform_.log.LogEvent("autorun value not written: error " +
                             std::to_string(reg.RegLastResult));
  } else
    reg.DeleteKeyValue(platform::HKEY_LOCAL_MACHINE, platform::kRunKey, "Varnok");

  platform_.boxes.MessageBox(&f, kSaved, "成功", platform::MB_ICONINFORMATION);

  // The window may have gone while the box was open (the program ending).
  if (!Loaded()) return;
  for (const char* box : {"textPwd", "textNewPwd", "textTruePwd"}) f.SetText(box, "");
  Hide();
}

void frmMain::WriteConfig(ado::Recordset& rs, const std::string& newPassword) {
  platform::Form& f = Form();
  auto compose = [&f](int firstBox) {
    return hotkeys::ComposeHotKey(hotkeys::ReadBoxes(f, firstBox)).text;
  };
  std::string enciphered = cipher::EncryptText(ctx_.secrets.cipherKey, newPassword);
  const secret::WipeAtExit wipe(enciphered);
  rs.Update("PassWord", enciphered);
  rs.Update("IsValidateUsb", Flag(f.Value("checkUsb")));
  rs.Update("LogonHotKeyName", f.Text(hotkeys::ComboKey(8)));
  rs.Update("IsShowTray", Flag(f.Value("checkTray")));
  rs.Update("MainHotKeyName", compose(0));
  rs.Update("LockHotKeyName", compose(4));
  rs.Update("IsSystemRun", Flag(f.Value("checkSystemRun")));
  rs.Update("IsStartLock", Flag(f.Value("checkLock")));
  rs.Update("IsExitLock", Flag(f.Value("checkExitLock")));
}

}  // namespace varnok::forms
