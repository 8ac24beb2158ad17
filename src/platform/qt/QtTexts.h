// Qt's own texts in the program's windows (the buttons of a message box, the menu of a text
// box, ...) in Chinese, as everything else on them is, whatever the desktop's language.
#pragma once

#include <QString>
#include <QTranslator>

#include <memory>

namespace varnok::platform {

// Installs Qt's Chinese translation from `folder` (Qt's own translations folder when empty)
// and returns it: it must live as long as Qt's texts are used. Null when the translation is
// not there: Qt's texts then stay in English.
std::unique_ptr<QTranslator> InstallChineseQtTexts(const QString& folder = {});

}  // namespace varnok::platform
