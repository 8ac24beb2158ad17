// varnok: the program on an X11 desktop. Qt windows, Linux services, the shared logic.
#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Program.h"
#include "config/Secrets.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxEventLog.h"
#include "platform/linux/LinuxProcess.h"
#include "platform/linux/LinuxRegistry.h"
#include "platform/linux/usb/LinuxUsbEvents.h"
#include "platform/qt/ProgramIcon.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/QtFdWatcher.h"
#include "platform/qt/QtForms.h"
#include "platform/qt/QtTheme.h"
#include "platform/qt/TrayIcon.h"

namespace {

long long WallClockNs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

// Tells a waiting test or benchmark that the start is over: "ready", then the wall-clock
// nanoseconds at main() and now, so the start can be timed without polling error. Written
// under another name and renamed, so a reader never sees half of it.
void WriteReadyFile(const char* path, long long mainNs) {
  const std::string tmp = std::string(path) + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) return;
  std::fprintf(f, "ready\nmain_ns %lld\nready_ns %lld\n", mainNs, WallClockNs());
  std::fclose(f);
  std::rename(tmp.c_str(), path);
}

}  // namespace

int main(int argc, char** argv) {
  const long long mainNs = WallClockNs();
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
  // Message box buttons in the desktop's language, when Qt's translations are installed.
  QTranslator qtbase;
  if (qtbase.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtbase);

  varnok::platform::LinuxEventLog log;
  varnok::platform::QtDesktop desktop(log);
  varnok::platform::QtForms forms(desktop.Procedures(), desktop.Symbols());
  varnok::platform::LinuxProcess process;
  varnok::platform::QtFdWatcher watcher;
  varnok::platform::LinuxUsbEvents usb(&watcher);
  varnok::platform::QtTray tray(desktop.Procedures());
  varnok::platform::LinuxRegistry registry;
  varnok::platform::QtTheme theme;
  varnok::platform::Platform platform{desktop, forms, process, usb, log, tray, registry, theme};
  varnok::app::Program program(platform, varnok::config::Secrets::FromEnvironment());
  program.Start();

  // Developer aid, not a feature: VARNOK_SHOW_MAIN=1 shows the settings window after the
  // start so its layout can be looked at without a hot key or the tray.
  if (const char* show = std::getenv("VARNOK_SHOW_MAIN"); show && std::string(show) == "1") {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("frmMain")) {
        w->show();
        w->activateWindow();
      }
  }

  if (const char* ready = std::getenv("VARNOK_READY_FILE"); ready && *ready)
    WriteReadyFile(ready, mainNs);
  return app.exec();
}
