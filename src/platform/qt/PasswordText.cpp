#include "platform/qt/PasswordText.h"

#include <string.h>

#include <QByteArray>

namespace varnok::platform {

std::string PasswordUtf8(const QString& text) {
  QByteArray utf8 = text.toUtf8();
  std::string out(utf8.constData(), static_cast<size_t>(utf8.size()));
  explicit_bzero(utf8.data(), static_cast<size_t>(utf8.size()));
  return out;
}

void WipePasswordBox(QLineEdit& edit) {
  // The copy shares the box's buffer (Qt's implicit sharing), so writing through it wipes
  // the box's own text. A text that is static data, not the heap's, is never written.
  const QString text = edit.text();
  if (text.isEmpty() || !text.data_ptr().isMutable()) return;
  explicit_bzero(const_cast<QChar*>(text.constData()),
                 static_cast<size_t>(text.size()) * sizeof(QChar));
}

}  // namespace varnok::platform
