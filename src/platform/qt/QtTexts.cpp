#include "platform/qt/QtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace varnok::platform {

std::unique_ptr<QTranslator> InstallChineseQtTexts(const QString& folder) {
  auto translator = std::make_unique<QTranslator>();
  const QString from =
      folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
  // By its file's name, not by a locale: the program's language is Chinese on every desktop.
  if (!translator->load(QStringLiteral("qtbase_zh_CN"), from) ||
      !QCoreApplication::installTranslator(translator.get()))
    return nullptr;
  return translator;
}

}  // namespace varnok::platform
