#include "forms/frmMain.h"

#include "config/ADO.h"
#include "config/KeyBindings.h"
#include "forms/frmAddUsb.h"
#include "forms/frmLock.h"
#include "forms/frmLogon.h"
#include "hotkeys/HotKey.h"
#include "hotkeys/HotKeyEditor.h"
#include "lock/LockedMark.h"
#include "platform/Messages.h"
#include "shell/Reg.h"
#include "shell/tray.h"
#include "watchdog/Protocol.h"

namespace varnok::forms {

namespace {

constexpr const char* kNotice = "提示";
constexpr const char* kNoDatabase = "没有发现数据库文件!!";
constexpr const char* kConnectFailed = "连接数据库未成功！";
constexpr const char* kNoDevice = "你还没有添加USB设备！这样验证USB设备功能将失效！！";
constexpr const char* kNoUsbEvents = "无法监视USB设备！！程序不能运行！！";

bool IsOn(const std::string& flag) {
  return flag == "1";
}

// The index of "ComboKey(N)", or -1 for another control.
int ComboKeyIndex(std::string_view control) {
  constexpr std::string_view prefix = "ComboKey(";
  if (!control.starts_with(prefix) || !control.ends_with(")")) return -1;
  const std::string_view digits = control.substr(prefix.size(), control.size() - prefix.size() - 1);
  if (digits.size() != 1 || digits[0] < '0' || digits[0] > '8') return -1;
  return digits[0] - '0';
}

// One log line's reason for a key that did not prove itself.
std::string WhyNotProven(const platform::ProofResult& r) {
  using platform::ProofOutcome;
  std::string why;
  switch (r.outcome) {
    case ProofOutcome::Proven:
      return "proven";
    case ProofOutcome::NoKey:
      why = "no security key under the device";
      break;
    case ProofOutcome::NoCredential:
      why = "the key does not hold the bound credential";
      break;
    case ProofOutcome::BadSignature:
      why = "the signature does not verify";
      break;
    case ProofOutcome::TimedOut:
      why = "no answer within " + std::to_string(platform::kProofTimeoutMs) + " ms";
      break;
    case ProofOutcome::Failed:
      why = "the key could not be asked";
      break;
  }
  return r.detail.empty() ? why : why + " (" + r.detail + ")";
}

}  // namespace

frmMain::frmMain(const Context& context)
    : Window(context.platform), ctx_(context), hotKey_(context), reg_(context.platform.registry) {}

platform::FormLayout frmMain::Layout() const {
  return frmMainLayout(ctx_.state.IsWayland);
}

std::string frmMain::DatabasePath() const {
  std::string dir = platform_.process.SettingsDirectory();
  // The root folder already ends in a separator.
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir + "UsbConfig.mdb";
}

std::string frmMain::AutorunData() const {
  // As the folder is reported: the root's own separator stays, so its data holds two.
  return platform_.process.ExeDirectory() + "/" + platform_.process.ExeName();
}

void frmMain::Form_Load() {
  state::ProcessState& st = ctx_.state;
  platform::Form& f = Form();

  if (platform_.process.PrevInstance()) {
    st.IsExitApp = true;
    Unload();
    return;
  }

  platform_.forms.HideFromTaskList();

  const std::string path = DatabasePath();
  if (!platform_.process.FileExists(path)) {
    platform_.boxes.MessageBox(&f, kNoDatabase, kNotice, platform::MB_ICONERROR);
    st.IsExitApp = true;
    Unload();
    return;
  }

  // A locker that could never be opened by its key must not run.
  if (!SubscribeUsb()) {
    platform_.boxes.MessageBox(&f, kNoUsbEvents, kNotice, platform::MB_ICONERROR);
    st.IsExitApp = true;
    Unload();
    return;
  }

  if (!ado::ConnectDB(st.AdoConn, path, ctx_.secrets.databasePassword)) {
    platform_.boxes.MessageBox(nullptr, kConnectFailed, kNotice, platform::MB_ICONERROR);
    Unload();
    EndProgram();
  }

  // A table or column that is missing means a damaged file, as an empty Config does.
  try {
    st.AdoRs = std::make_unique<ado::Recordset>();
    st.AdoRs->Open(ado::Source::Table("Config"), *st.AdoConn);
    if (st.AdoRs->IsBOF()) EndDamaged();
    ado::Recordset& rs = *st.AdoRs;

    SplitIntoBoxes(rs.Text("MainHotKeyName"), 0);
    SplitIntoBoxes(rs.Text("LockHotKeyName"), 4);

    const bool validateUsb = IsOn(rs.Text("IsValidateUsb"));
    f.SetValue("checkUsb", validateUsb ? 1 : 0);
    ApplyCheckUsb();

    // Started again by the crash watchdog after dying while locked: the lock holds. Read once
    // and removed, so no program started from this one (a browser, another Varnok) inherits it.
    bool restartedLocked = platform_.process.Environment(watchdog::kStartLockedVariable) == "1";
    platform_.process.UnsetEnvironment(watchdog::kStartLockedVariable);
    if (IsOn(rs.Text("IsStartLock"))) {
      f.SetValue("checkLock", 1);
      ctx_.windows.Lock().LockScreenFun();
    } else {
      f.SetValue("checkLock", 0);
      // A start after the program and its watchdog died together finds the lock's kept mark.
      if (!restartedLocked && lock::LockedMarkKept(platform_.kept)) {
        platform_.log.LogEvent("lock: the program ended while locked; it starts locked");
        restartedLocked = true;
      }
      if (restartedLocked) ctx_.windows.Lock().LockScreenFun();
    }

    f.SetText(hotkeys::ComboKey(8), rs.Text("LogonHotKeyName"));

    if (IsOn(rs.Text("IsShowTray"))) {
      f.SetValue("checkTray", 1);
      shell::ShowTrayIcon(ctx_.state, platform_.tray, Form());
    } else {
      f.SetValue("checkTray", 0);
    }

    // Every start puts back an autorun value that is missing, whatever IsSystemRun says.
    uint32_t type = platform::REG_SZ;
    shell::Reg& reg = reg_;
    if (reg.GetKeyValue(platform::HKEY_LOCAL_MACHINE, platform::kRunKey, "Varnok", type).empty())
      reg.SetKeyValue(platform::HKEY_LOCAL_MACHINE, platform::kRunKey, "Varnok", AutorunData(),
                      platform::REG_SZ);

    f.SetValue("checkSystemRun", IsOn(rs.Text("IsSystemRun")) ? 1 : 0);

    if (IsOn(rs.Text("IsExitLock"))) {
      IsExitLock = true;
      f.SetValue("checkExitLock", 1);
    }

    st.AdoRs->Close();
    st.AdoRs.reset();

    st.AdoRs = std::make_unique<ado::Recordset>();
    st.AdoRs->Open(ado::Source::Table("UsbInfo"), *st.AdoConn);
    const bool noDevice = st.AdoRs->IsBOF();
    // Not held across the modal box: its events may need the shared recordset.
    st.AdoRs->Close();
    st.AdoRs.reset();
    if (noDevice) platform_.boxes.MessageBox(&f, kNoDevice, kNotice, platform::MB_OK);
  } catch (const ado::Error&) {
    EndDamaged();
  }

  hotkeys::Register(platform_.keyboard, platform_.boxes, Form(), hotkeys::kProgramHotKey, false);
  hotkeys::Register(platform_.keyboard, platform_.boxes, Form(), hotkeys::kLockHotKey, false);

  st.OrigWndProc = platform_.ownWindows.GetWindowLong(f.Handle(), platform::GWL_WNDPROC);
  st.PrevWndProc =
      platform_.ownWindows.SetWindowLong(f.Handle(), platform::GWL_WNDPROC, hotKey_.Address());

  Hide();
}

void frmMain::SplitIntoBoxes(const std::string& text, int firstBox) {
  hotkeys::HotKeyBoxes boxes = hotkeys::ReadBoxes(Form(), firstBox);
  hotkeys::SplitHotKey(text, boxes);
  hotkeys::WriteBoxes(Form(), firstBox, boxes);
}

void frmMain::ApplyCheckUsb() {
  if (Form().Value("checkUsb") == 0) {
    isCheckUsb = true;
  } else {
    isCheckUsb = false;
    CheckUsbList();
  }
}

void frmMain::CheckUsbList() {
  try {
    isCheckUsb = ado::UsbInfoIsEmpty(*ctx_.state.AdoConn);
  } catch (const ado::Error& e) {
    platform_.log.LogEvent(std::string("device list not read: ") + e.what());
    // Held by another program for a moment: USB checking stays as it was.
    if (e.IsTransient()) return;
    // A device list that can no longer be read is a damaged database.
    EndDamaged();
  }
}

void frmMain::EndDamaged() {
  EndWithDamagedDatabase(ctx_, *this);
}

void frmMain::Form_Unload(int& cancel) {
  if (!ctx_.state.IsExitApp) {
    cancel = 1;
    Hide();
    return;
  }
  for (auto* sink : {&UsbAdd, &UsbLost, &UsbExit})
    if (*sink) (*sink)->Cancel();
  proofs_.clear();
  EndProgram();
}

bool frmMain::SubscribeUsb() {
  using platform::UsbEventKind;
  platform::UsbEvents& usb = platform_.usb;
  try {
    UsbAdd = usb.ExecNotificationQueryAsync(
        UsbEventKind::Creation, [this](const std::string& id) { UsbAdd_OnObjectReady(id); });
    UsbLost = usb.ExecNotificationQueryAsync(
        UsbEventKind::Deletion, [this](const std::string& id) { UsbLost_OnObjectReady(id); });
    UsbExit = usb.ExecNotificationQueryAsync(
        UsbEventKind::Modification, [this](const std::string& id) { UsbExit_OnObjectReady(id); });
  } catch (const platform::UsbEventsError& e) {
    platform_.log.LogEvent(std::string("USB events: ") + e.what());
    return false;
  }
  return true;
}

void frmMain::UsbAdd_OnObjectReady(const std::string& deviceId) {
  const state::ProcessState& st = ctx_.state;
  // The device list window, when open, takes every new device's ID, registered or not.
  if (st.IsAddUsbOpen) ctx_.windows.AddUsb().Form().AddItem("usbList", deviceId);
  if (isCheckUsb || !st.IsLocked || !st.AdoConn) return;
  try {
    // A recordset of its own: events run between rows, and one of them may need the
    // shared one.
    ado::Recordset rs;
    rs.Open(ado::Source::Table("UsbInfo"), *st.AdoConn);
    if (rs.RecordCount() == 0) return;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      platform_.loop.DoEvents();
      if (rs.Text("UsbDeviceID") == deviceId) {
        RegisteredDevicePlugged(deviceId);
        break;
      }
    }
  } catch (const ado::Error& e) {
    platform_.log.LogEvent(std::string("device list not read: ") + e.what());
  }
}

void frmMain::RegisteredDevicePlugged(const std::string& deviceId) {
  const state::ProcessState& st = ctx_.state;
  std::optional<config::KeyBinding> binding;
  try {
    binding = config::FindKeyBinding(*st.AdoConn, deviceId);
  } catch (const ado::Error& e) {
    // Whether the device must prove itself is unknown: it opens nothing.
    platform_.log.LogEvent("USB key " + deviceId + " not checked: " + e.what());
    return;
  }
  if (!binding) {
    Hide();
    ctx_.windows.Logon().Show();
    return;
  }
  // The IDs alone can be announced by any device: only the bound key's signature counts.
  // A new plug-in of the same IDs replaces a proof under way.
  proofs_.erase(deviceId);
  proofs_[deviceId] = platform_.keys.Prove(
      deviceId, {binding->credentialId, binding->publicKey}, platform::kProofTimeoutMs,
      [this, deviceId](const platform::ProofResult& r) { ProofAnswered(deviceId, r); });
}

void frmMain::ProofAnswered(const std::string& deviceId, const platform::ProofResult& result) {
  // The request ends with its answer; it is released once this handler is done with it.
  auto it = proofs_.find(deviceId);
  if (it == proofs_.end()) return;
  const std::unique_ptr<platform::KeyRequest> done = std::move(it->second);
  proofs_.erase(it);
  if (result.outcome != platform::ProofOutcome::Proven) {
    platform_.log.LogEvent("USB key " + deviceId + " not proven: " + WhyNotProven(result));
    return;
  }
  if (!CounterAdvanced(deviceId, result.signCount)) return;
  // The lock may have ended, or USB checking gone off, while the key answered.
  const state::ProcessState& st = ctx_.state;
  if (isCheckUsb || !st.IsLocked) return;
  Hide();
  ctx_.windows.Logon().Show();
}

bool frmMain::CounterAdvanced(const std::string& deviceId, uint32_t signCount) {
  const state::ProcessState& st = ctx_.state;
  if (!st.AdoConn) return false;
  std::optional<config::KeyBinding> binding;
  try {
    binding = config::FindKeyBinding(*st.AdoConn, deviceId);
  } catch (const ado::Error& e) {
    platform_.log.LogEvent("USB key " + deviceId + " not checked: " + e.what());
    return false;
  }
  // Unbound meanwhile: nothing to compare with.
  const uint32_t stored = binding ? binding->signCount : 0;
  // A copy of the credential counts on its own: the first time it and the key disagree,
  // the one behind is caught.
  if (!config::CounterAdvances(stored, signCount)) {
    platform_.log.LogEvent("USB key " + deviceId + " not proven: its signature counter " +
                           std::to_string(signCount) + " is not above the stored " +
                           std::to_string(stored) + " (a copy of its credential?)");
    return false;
  }
  try {
    if (binding) config::StoreKeyCounter(*st.AdoConn, deviceId, signCount);
  } catch (const ado::Error& e) {
    // A file that cannot be written must not lock the owner out: the next proof compares
    // with the older counter.
    platform_.log.LogEvent("USB key " + deviceId + " counter not stored: " + e.what());
  }
  return true;
}

void frmMain::UsbLost_OnObjectReady(const std::string& deviceId) {
  LockOnRegisteredDevice(deviceId);
}

void frmMain::UsbExit_OnObjectReady(const std::string& deviceId) {
  LockOnRegisteredDevice(deviceId);
}

void frmMain::LockOnRegisteredDevice(const std::string& deviceId) {
  // A device gone or changed proves nothing any more: its answer would be stale.
  proofs_.erase(deviceId);
  const state::ProcessState& st = ctx_.state;
  if (st.IsAddUsbOpen || isCheckUsb || !IsExitLock || !st.AdoConn) return;
  bool registered = false;
  try {
    // The database compares IDs ignoring letter case; the ID is bound, never pasted.
    ado::Recordset rs;
    rs.Open(ado::Source::Where("UsbInfo", "UsbDeviceID", deviceId), *st.AdoConn);
    registered = !rs.IsBOF();
  } catch (const ado::Error& e) {
    platform_.log.LogEvent(std::string("device list not read: ") + e.what());
  }
  if (registered) ctx_.windows.Lock().LockScreenFun();
}

void frmMain::RequestSettings() {
  ++isRunOnce;
  if (isRunOnce == 1) ctx_.windows.Logon().Show();
}

void frmMain::Form_MouseMove(int button, int shift, double x, double y) {
  (void)button, (void)shift, (void)y;
  const int code = static_cast<int>(x / platform_.screen.TwipsPerPixelX());
  if (code == static_cast<int>(platform::WM_LBUTTONDBLCLK)) {
    RequestSettings();
  } else if (code == static_cast<int>(platform::WM_RBUTTONDOWN)) {
    // The tray menu is the lock window's.
    ctx_.windows.Lock().Form().PopupMenu("tray", platform::vbPopupMenuRightAlign);
  }
}

void frmMain::Control_Click(std::string_view control) {
  if (control == "cmdOK")
    cmdOK_Click();
  else if (control == "cmdExit")
    Hide();
}

void frmMain::Control_Select(std::string_view control) {
  if (const int i = ComboKeyIndex(control); i >= 0)
    hotkeys::CheckComboKey(platform_.boxes, Form(), i, hotkeys::Check::Selection);
}

void frmMain::Control_LostFocus(std::string_view control) {
  if (const int i = ComboKeyIndex(control); i >= 0)
    hotkeys::CheckComboKey(platform_.boxes, Form(), i, hotkeys::Check::FocusLoss);
}

}  // namespace varnok::forms
