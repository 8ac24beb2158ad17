// A password box's text taken out of Qt and cleared without an unwiped copy left behind.
#pragma once

#include <QLineEdit>
#include <QString>

#include <string>

namespace varnok::platform {

// The text as UTF-8; the conversion's own buffer is wiped before it is freed.
std::string PasswordUtf8(const QString& text);

// Overwrites the text the box holds, in its own buffer, before it is replaced: clearing
// alone would free that buffer with the password in it.
void WipePasswordBox(QLineEdit& edit);

}  // namespace varnok::platform
