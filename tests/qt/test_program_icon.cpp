// The program's icon draws each size only when asked, and shows the very pictures an icon of
// all its sizes drawn beforehand showed: the same size picked, scaled the same way.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPainter>

#include "platform/qt/ProgramIcon.h"

using namespace varnok::platform;

namespace {

// The icon as it was made before: every size drawn at once into Qt's icon of pixmaps.
QIcon AllDrawn(std::initializer_list<int> sides) {
  QIcon icon;
  for (int side : sides) icon.addPixmap(icons::LogoPixmap(QSize(side, side), 1));
  return icon;
}

QImage Painted(const QIcon& icon, int side) {
  QImage image(side + 4, side + 4, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  icon.paint(&painter, QRect(2, 2, side, side));
  return image;
}

TEST(ProgramIcon, ShowsThePicturesOfAnIconDrawnBeforehand) {
  struct Case {
    const char* what;
    QIcon lazy, drawn;
  } cases[] = {
      {"tray", icons::Program(), AllDrawn({16, 20, 22, 24, 32, 48, 64, 128, 256})},
      {"window", icons::Window(), AllDrawn({16, 32, 48})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.lazy.availableSizes(), c.drawn.availableSizes()) << c.what;
    // Sizes it has, sizes between them, below the smallest and above the largest.
    for (int side : {8, 16, 18, 20, 24, 30, 40, 48, 100, 256, 300}) {
      const QSize size(side, side);
      EXPECT_EQ(c.lazy.actualSize(size), c.drawn.actualSize(size)) << c.what << " " << side;
      EXPECT_EQ(c.lazy.pixmap(size, 1.0).toImage(), c.drawn.pixmap(size, 1.0).toImage())
          << c.what << " " << side;
      EXPECT_EQ(Painted(c.lazy, side), Painted(c.drawn, side)) << c.what << " " << side;
    }
    // A look Qt makes from the picture, such as a greyed one.
    EXPECT_EQ(c.lazy.pixmap(QSize(24, 24), 1.0, QIcon::Disabled).toImage(),
              c.drawn.pixmap(QSize(24, 24), 1.0, QIcon::Disabled).toImage())
        << c.what;
  }
  EXPECT_EQ(icons::FromHandle(icons::kProgram).availableSizes(), icons::Program().availableSizes());
  EXPECT_TRUE(icons::FromHandle(0).isNull());
}

}  // namespace
