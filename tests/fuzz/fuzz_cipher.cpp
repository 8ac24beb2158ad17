// The password cipher on any key and text: deciphering never fails, and enciphering then
// deciphering gives back the printable ASCII of the text (other bytes are dropped).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "config/PasswordCipher.h"
#include "tests/fuzz/FuzzCheck.h"

using namespace varnok::cipher;
using varnok::fuzz::Require;

namespace {

std::string Printable(const std::string& text) {
  std::string kept;
  for (unsigned char c : text)
    if (c >= 32 && c <= 126) kept += static_cast<char>(c);
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string key = input.ConsumeRandomLengthString(64);
  const std::string text = input.ConsumeRemainingBytesAsString();

  const std::string plain = DecryptText(key, text);
  Require(plain == Printable(plain), "deciphered text is printable ASCII");
  Require(plain.size() == Printable(text).size(), "one character out for each kept one in");

  const std::string cipher = EncryptText(key, text);
  Require(cipher == Printable(cipher), "enciphered text is printable ASCII");
  Require(DecryptText(key, cipher) == Printable(text), "encipher then decipher");
  Require(EncryptText(key, plain) == Printable(text), "decipher then encipher");
  return 0;
}
