// bare_window: the floor varnok's start is compared with (bench/start.sh). A bare Qt Widgets
// program that shows one empty window and then writes the same ready file as varnok.
#include <QApplication>
#include <QWidget>

#include "platform/qt/ReadyFile.h"

int main(int argc, char** argv) {
  const long long mainNs = varnok::platform::ready::WallClockNs();
  QApplication app(argc, argv);
  QWidget window;
  window.resize(320, 240);
  window.show();
  varnok::platform::ready::Write(mainNs);
  return QApplication::exec();
}
