// varnok: the program on an X11 desktop. Qt windows, Linux services, the shared logic.
#include <QApplication>
#include <QFont>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Program.h"
#include "config/Secrets.h"
#include "config/Sqlite.h"
#include "forms/frmMain.h"
#include "platform/Platform.h"
#include "platform/linux/CommandLine.h"
#include "platform/linux/LinuxEventLog.h"
#include "platform/linux/LinuxKeptState.h"
#include "platform/linux/LinuxProcess.h"
#include "platform/linux/LinuxRegistry.h"
#include "platform/linux/LockRequests.h"
#include "platform/linux/UserFolders.h"
#include "platform/linux/fido/Fido2Operations.h"
#include "platform/linux/fido/LinuxSecurityKeys.h"
#include "platform/linux/usb/LinuxUsbEvents.h"
#include "platform/qt/ProgramIcon.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/QtFdWatcher.h"
#include "platform/qt/QtForms.h"
#include "platform/qt/QtSession.h"
#include "platform/qt/QtTexts.h"
#include "platform/qt/QtTheme.h"
#include "platform/qt/ReadyFile.h"
#include "platform/qt/TrayIcon.h"

int main(int argc, char** argv) {
  const long long mainNs = varnok::platform::ready::WallClockNs();
  varnok::platform::LinuxProcess process;
  // `varnok --lock` and a refused argument end here, before a display is needed.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto status = varnok::platform::RunCommand(varnok::platform::ParseCommandLine(args),
                                                       args, process.LockRequestPath()))
    return *status;
  // The database key, a tenth of the start on one core, is derived on a second one while Qt
  // connects to the display; the settings window's load takes it when it opens the database.
  auto secrets = varnok::config::Secrets::FromEnvironment();
  varnok::sqlite::DeriveKeyAhead(
      varnok::platform::InFolder(varnok::platform::FoldersOf(process.ExeDirectory()).settings,
                                 varnok::platform::kDatabaseFile),
      secrets.databasePassword);
  QApplication app(argc, argv);
  // The program runs on with every window hidden; only the logic ends it.
  app.setQuitOnLastWindowClosed(false);
  // The windows are laid out in twips for a 9-point Chinese interface font: WenQuanYi
  // Micro Hei fits them, the wider default sans font clips "Shift" in the hot-key boxes.
  QFont font = QApplication::font();
  font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), font.family()});
  font.setPointSize(9);
  QApplication::setFont(font);
  // Every window of the program, forms and message boxes, wears the program's icon.
  QApplication::setWindowIcon(varnok::platform::icons::Window());
  // Message box buttons and Qt's other texts in Chinese, as the windows are, when Qt's
  // translations are installed.
  const auto qtTexts = varnok::platform::InstallChineseQtTexts();

  varnok::platform::LinuxEventLog log;
  varnok::platform::QtDesktop desktop(log);
  varnok::platform::QtForms forms(desktop.Procedures(), desktop.Symbols());
  varnok::platform::QtFdWatcher watcher;
  varnok::platform::LinuxUsbEvents usb(&watcher);
  varnok::platform::QtTray tray(desktop.Procedures());
  varnok::platform::LinuxRegistry registry;
  varnok::platform::QtTheme theme;
  varnok::platform::QtSession session(desktop, log);
  varnok::platform::LinuxKeptState kept;
  varnok::platform::LinuxSecurityKeys keys(watcher,
                                           std::make_shared<varnok::platform::Fido2Operations>());
  varnok::platform::Platform platform{.boxes = desktop,
                                      .loop = desktop,
                                      .screen = desktop,
                                      .timers = desktop,
                                      .desktopWindows = desktop,
                                      .ownWindows = desktop,
                                      .keyboard = desktop,
                                      .browser = desktop,
                                      .forms = forms,
                                      .process = process,
                                      .usb = usb,
                                      .log = log,
                                      .tray = tray,
                                      .registry = registry,
                                      .theme = theme,
                                      .session = session,
                                      .kept = kept,
                                      .keys = keys};
  varnok::app::Program program(platform, std::move(secrets));
  program.Start();
  // Only the instance that runs takes lock requests: a second start has unloaded by now.
  std::unique_ptr<varnok::platform::LockRequestListener> lockRequests;
  if (program.Main().Loaded())
    lockRequests = std::make_unique<varnok::platform::LockRequestListener>(
        process.LockRequestPath(), watcher, [&program] { return program.LockOnRequest(); }, log);

  // Developer aid, not a feature: VARNOK_SHOW_MAIN=1 asks for the settings window after the
  // start, so its layout can be looked at without a hot key or the tray. It asks as the tray
  // icon's double-click does: the password first, as always.
  if (const char* show = std::getenv("VARNOK_SHOW_MAIN"); show && std::string(show) == "1") {
    if (program.Main().Loaded()) program.Main().RequestSettings();
  }

  // A waiting test or benchmark learns that the start is over.
  varnok::platform::ready::Write(mainNs);
  return app.exec();
}
