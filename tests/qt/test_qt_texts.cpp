// Qt's own texts read Chinese once the translation is installed, which reads no locale: the
// buttons of a message box and the menu of a text box. Without the translation file they
// stay English and nothing fails.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>

#include <memory>

#include "platform/qt/QtTexts.h"

using varnok::platform::InstallChineseQtTexts;

namespace {

QString OkText() {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("提示"), QStringLiteral("x"),
                  QMessageBox::Ok);
  return box.button(QMessageBox::Ok)->text();
}

QString FirstMenuItem() {
  QLineEdit edit;
  const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  return menu->actions().value(0) ? menu->actions().value(0)->text() : QString();
}

TEST(QtTexts, ChineseOnceInstalled) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  ASSERT_TRUE(QDir(folder).exists(QStringLiteral("qtbase_zh_CN.qm")))
      << "Qt's translations (qt6-translations-l10n) are not installed in " << folder.toStdString();
  const QString englishMenu = FirstMenuItem();
  {
    const auto texts = InstallChineseQtTexts();
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(OkText(), QStringLiteral("确定"));
    EXPECT_NE(FirstMenuItem(), englishMenu) << englishMenu.toStdString();
  }
  EXPECT_EQ(OkText(), QStringLiteral("OK")) << "the translation goes with its translator";
}

TEST(QtTexts, EnglishWithoutTheTranslation) {
  EXPECT_EQ(InstallChineseQtTexts(QDir::tempPath() + QStringLiteral("/varnok-no-such-folder")),
            nullptr);
  EXPECT_EQ(OkText(), QStringLiteral("OK"));
}

}  // namespace
