// The database password and the cipher key are settings, read from the environment,
// with the delivered values as defaults.
#pragma once

#include <string>

namespace varnok::config {

struct Secrets {
  std::string databasePassword = "tulperk";  // VARNOK_DB_PASSWORD
  std::string cipherKey = "TulPerk";         // VARNOK_CIPHER_KEY
  static Secrets FromEnvironment();
};

}  // namespace varnok::config
