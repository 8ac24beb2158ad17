// soft-key: software security keys in files, for the end-to-end tests and the benchmarks
// that run the real program with tests/fido's preload.
//
//   soft-key new FILE   a key holding one credential of the program, made as the program
//                       binds a key; prints the credential id and its public key in hex,
//                       as `varnok-db bind` takes them
// The file's "behaviour" and "delay-ms" lines can be changed afterwards (SoftKey.h).
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fido/SoftKey.h"
#include "platform/linux/fido/Fido2Operations.h"

namespace {

void PrintHex(const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) std::printf("%02x", b);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "new") != 0) {
    std::fprintf(stderr, "usage: soft-key new FILE\n");
    return 2;
  }
  varnok::test::SoftKey key;
  varnok::platform::Fido2Operations ops(
      [&key](const std::string&) -> std::optional<std::string> { return key.Node(); },
      varnok::test::SoftKey::Attach);
  const auto made = ops.MakeCredential("soft", 5000);
  if (made.outcome != varnok::platform::BindOutcome::Done) {
    std::fprintf(stderr, "soft-key: no credential made: %s\n", made.detail.c_str());
    return 1;
  }
  if (!key.Save(argv[2])) {
    std::fprintf(stderr, "soft-key: cannot write %s\n", argv[2]);
    return 1;
  }
  PrintHex(made.credential.id);
  std::printf(" ");
  PrintHex(made.credential.publicKey);
  std::printf("\n");
  return 0;
}
