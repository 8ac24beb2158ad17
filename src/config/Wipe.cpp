#include "config/Wipe.h"

#include <openssl/crypto.h>

namespace varnok::secret {

void Wipe(std::string& text) {
  // Bytes past the size may still hold a longer text the string once had: the size is
  // brought up to the capacity (no new buffer) so that all of them are wiped.
  text.resize(text.capacity());
  OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

}  // namespace varnok::secret
