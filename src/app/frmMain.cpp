/*
 * Runs the settings window's load sequence and its USB watching. Form_Load checks for a previous
 * instance, then the database file, then the USB subscriptions, then the connection, and ends the
 * program at the first that fails. It then fills the hot key and check boxes from the Config row
 * and warns when UsbInfo is empty. isCheckUsb and IsExitLock, set during load, gate the USB
 * handlers. Unloading only hides the window unless IsExitApp is set.
 */
#include "app/frmMain.h"

#include "app/Program.h"
#include "config/ADO.h"
#include "lock/frmLock.h"
#include "lock/frmLogon.h"

namespace varnok::app {

namespace {

constexpr const char* kNotice = "提示";
constexpr const char* kNoDatabase = "没有发现数据库文件!!";
constexpr const char* kConnectFailed = "连接数据库未成功！";
constexpr const char* kNoDevice = "你还没有添加USB设备！这样验证USB设备功能将失效！！";
constexpr const char* kNoUsbEvents = "无法监视USB设备！！程序不能运行！！";

std::string ComboKey(int index) {
  return "ComboKey(" + std::to_string(index) + ")";
}

// Only the exact text "1" is on; "true", " 1" or an empty field all read as off.
bool IsOn(const std::string& flag) {
  return flag == "1";
}

}  // namespace

frmMain::frmMain(Program& program) : Window(program.Platform()), program_(program) {}

platform::FormLayout frmMain::Layout() const {
  return frmMainLayout();
}

// Example: an executable folder "/opt/varnok" gives "/opt/varnok/UsbConfig.mdb", and an empty
// folder gives "/UsbConfig.mdb".
std::string frmMain::DatabasePath() const {
  std::string dir = platform_.process.ExeDirectory();
  // The root folder already ends in a separator.
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir + "UsbConfig.mdb";
}

void frmMain::Form_Load() {
  ProcessState& st = program_.State();
  // Form() returns the form already loaded here, since form_ is set before this handler runs, so
  // the form is not loaded again.
  platform::Form& f = Form();

  if (platform_.process.PrevInstance()) {
    // IsExitApp is set first so that Form_Unload does not cancel but ends the process, which means
    // the return below is never reached.
    st.IsExitApp = true;
    Unload();
    return;
  }

  platform_.forms.HideFromTaskList();

  const std::string path = DatabasePath();
  if (!platform_.process.FileExists(path)) {
    platform_.desktop.MessageBox(&f, kNoDatabase, kNotice, platform::MB_ICONERROR);
    st.IsExitApp = true;
    Unload();
    return;
  }

  // A locker that could never be opened by its key must not run.
  if (!SubscribeUsb()) {
    platform_.desktop.MessageBox(&f, kNoUsbEvents, kNotice, platform::MB_ICONERROR);
    st.IsExitApp = true;
    Unload();
    return;
  }

  // IsExitApp stays false here, so Unload only hides the window, and EndProgram then ends the
  // process.
  if (!ado::ConnectDB(st.AdoConn, path, program_.Secrets().databasePassword)) {
    platform_.desktop.MessageBox(nullptr, kConnectFailed, kNotice, platform::MB_ICONERROR);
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
    // When isCheckUsb is true, both USB handlers do nothing. It is true when validation is off,
    // or, through CheckUsbList, when UsbInfo has no rows.
    if (f.Value("checkUsb") == 0) {
      isCheckUsb = true;
    } else {
      isCheckUsb = false;
      CheckUsbList();
    }

    if (IsOn(rs.Text("IsStartLock"))) {
      f.SetValue("checkLock", 1);
      // A start lock is taken during load, before the remaining settings are read.
      program_.Lock().LockScreenFun();
    } else {
      f.SetValue("checkLock", 0);
    }

    f.SetText(ComboKey(8), rs.Text("LogonHotKeyName"));

    f.SetValue("checkTray", IsOn(rs.Text("IsShowTray")) ? 1 : 0);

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
    if (noDevice) platform_.desktop.MessageBox(&f, kNoDevice, kNotice, platform::MB_OK);
  } catch (const ado::Error&) {
    EndDamaged();
  }

  Hide();
}

// Four boxes from firstBox hold one hot key: 0 for the main key, 4 for the lock key. The boxes'
// current texts go to SplitHotKey, and whatever it leaves is written back.
void frmMain::SplitIntoBoxes(const std::string& text, int firstBox) {
  platform::Form& f = Form();
  hotkeys::HotKeyBoxes boxes;
  for (int i = 0; i < 4; ++i) boxes[i] = f.Text(ComboKey(firstBox + i));
  hotkeys::SplitHotKey(text, boxes);
  for (int i = 0; i < 4; ++i) f.SetText(ComboKey(firstBox + i), boxes[i]);
}

void frmMain::CheckUsbList() {
  isCheckUsb = ado::UsbInfoIsEmpty(*program_.State().AdoConn);
}

void frmMain::EndDamaged() {
  program_.EndWithDamagedDatabase(*this);
}

void frmMain::Form_Unload(int& cancel) {
  if (!program_.State().IsExitApp) {
    cancel = 1;
    Hide();
    return;
  }
  // Sinks are cancelled before the process ends; any left null by a failed subscription or an
  // early exit are skipped.
  for (auto* sink : {&UsbAdd, &UsbLost, &UsbExit})
    if (*sink) (*sink)->Cancel();
  EndProgram();
}

// When a later subscription throws, the earlier ones stay set, and Form_Unload cancels them.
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
  // The device list window, when open, takes every new device's ID here.
  const ProcessState& st = program_.State();
  // Acts only while locked, with checking on and a connection open. A row whose UsbDeviceID
  // matches exactly, letter case included, swaps this window for the logon window.
  if (isCheckUsb || !st.IsLocked || !st.AdoConn) return;
  try {
    // A recordset of its own: events run between rows, and one of them may need the
    // shared one.
    ado::Recordset rs;
    rs.Open(ado::Source::Table("UsbInfo"), *st.AdoConn);
    if (rs.RecordCount() == 0) return;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
      platform_.desktop.DoEvents();
      if (rs.Text("UsbDeviceID") == deviceId) {
        Hide();
        program_.Logon().Show();
        break;
      }
    }
  } catch (const ado::Error& e) {
    platform_.log.LogEvent(std::string("device list not read: ") + e.what());
  }
}

void frmMain::UsbLost_OnObjectReady(const std::string& deviceId) {
  LockOnRegisteredDevice(deviceId);
}

void frmMain::UsbExit_OnObjectReady(const std::string& deviceId) {
  LockOnRegisteredDevice(deviceId);
}

void frmMain::LockOnRegisteredDevice(const std::string& deviceId) {
  const ProcessState& st = program_.State();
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
  // A read error leaves registered false, so a failed lookup never locks the screen.
  if (registered) program_.Lock().LockScreenFun();
}

void frmMain::Form_MouseMove(int button, int shift, double x, double y) {
  (void)button, (void)shift, (void)y;
  const int code = static_cast<int>(x / platform_.desktop.TwipsPerPixelX());
  if (code == 0x203) {  // left double-click: a request for the settings window
    // Only the first double-click shows the logon window; later ones just raise the count.
    ++isRunOnce;
    if (isRunOnce == 1) program_.Logon().Show();
  }
  // 0x204 (right button down) pops up the tray menu, which the lock window hosts.
}

void frmMain::Control_Click(std::string_view control) {
  // Exit hides the window, and the program keeps running.
  if (control == "cmdExit") Hide();
}

}  // namespace varnok::app
