// varnok-icon: renders the program's icon, the very drawing of the tray and the windows, as
// the PNG files of an icon theme: FOLDER/NxN/apps/varnok.png for every size a desktop asks.
#include <QDir>
#include <QImage>
#include <QPainter>

#include <cstdio>

#include "platform/qt/ProgramIcon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: varnok-icon FOLDER\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString apps = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(side);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      varnok::platform::icons::DrawLogo(painter, QRectF(0, 0, side, side));
    }
    if (!QDir().mkpath(apps) || !image.save(apps + QStringLiteral("/varnok.png"))) {
      std::fprintf(stderr, "varnok-icon: cannot write %s\n", qPrintable(apps));
      return 1;
    }
  }
  return 0;
}
