// qt_timer: a bare Qt Widgets program with one 100 ms timer that does nothing, the floor the
// lock's CPU use while locked is compared with (bench/lock.sh).
#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [] {});
  timer.start(100);
  return QApplication::exec();
}
