/*
 * Builds Secrets from the defaults, replacing each field whose environment variable is set.
 */
#include "config/Secrets.h"

#include <cstdlib>

namespace varnok::config {

Secrets Secrets::FromEnvironment() {
  Secrets s;
  if (const char* v = std::getenv("VARNOK_DB_PASSWORD")) s.databasePassword = v;
  if (const char* v = std::getenv("VARNOK_CIPHER_KEY")) s.cipherKey = v;
  return s;
}

}  // namespace varnok::config
