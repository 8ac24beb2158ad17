// A drawn frame's surface keeps its drawing across resizes (the top-left part, the new part in
// the colour of the last fill of the whole surface), and the theme's system colours are the
// Qt palette's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>

#include "platform/qt/QtTheme.h"
#include "platform/qt/SurfaceImage.h"

using namespace varnok::platform;

namespace {

QColor At(SurfaceImage& surface, int x, int y) {
  return QColor(surface.Image().pixel(x, y));
}

TEST(SurfaceImage, ResizeKeepsTheTopLeftAndGrowsInTheLastFullFill) {
  SurfaceImage surface("frmTest", QSize(10, 10), QFont(), RGB(255, 255, 255));
  surface.FillRect(0, 0, 10, 10, RGB(0, 0, 255));  // the whole surface: the colour to grow in
  surface.FillRect(0, 0, 2, 2, RGB(0, 255, 0));    // a part: not
  surface.SetPixel(9, 9, RGB(255, 0, 0));
  surface.Resize(QSize(20, 15));
  EXPECT_EQ(surface.Size(), QSize(20, 15));
  EXPECT_EQ(At(surface, 1, 1), QColor(0, 255, 0));
  EXPECT_EQ(At(surface, 9, 9), QColor(255, 0, 0));
  EXPECT_EQ(At(surface, 15, 5), QColor(0, 0, 255));
  EXPECT_EQ(At(surface, 5, 14), QColor(0, 0, 255));
  // Smaller keeps the top-left too; drawing goes on after it.
  surface.Resize(QSize(5, 5));
  surface.Line(0, 4, 5, 4, RGB(255, 0, 0));
  EXPECT_EQ(At(surface, 1, 1), QColor(0, 255, 0));
  EXPECT_EQ(At(surface, 4, 4), QColor(255, 0, 0));
}

TEST(QtTheme, SystemColoursComeFromThePalette) {
  QtTheme theme;
  const QPalette palette = QApplication::palette();
  struct Case {
    uint32_t index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
  };
  for (const Case& c : {Case{COLOR_BTNFACE, QPalette::Active, QPalette::Button},
                        Case{COLOR_WINDOW, QPalette::Active, QPalette::Base},
                        Case{13, QPalette::Active, QPalette::Highlight},
                        Case{17, QPalette::Disabled, QPalette::Text},
                        Case{30, QPalette::Active, QPalette::Window}}) {
    EXPECT_EQ(theme.TranslateColor(kSystemColorFlag | c.index),
              FromQColor(palette.color(c.group, c.role)))
        << "system colour " << c.index;
  }
  EXPECT_EQ(theme.TranslateColor(RGB(1, 2, 3)), RGB(1, 2, 3));  // a plain colour is itself
  EXPECT_EQ(theme.TranslateColor(kSystemColorFlag | 25), std::nullopt);
  EXPECT_EQ(theme.TranslateColor(kSystemColorFlag | 31), std::nullopt);
  EXPECT_TRUE(theme.IsAppThemed());
  EXPECT_EQ(theme.ColorSchemeName(0), std::nullopt);
}

}  // namespace
