// What a start pays for the database (the key derivation dominates), the file's key derived
// by the program and by OpenSSL, and the cipher on a password as long as the settings window
// allows.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <string>

#include "config/ADO.h"
#include "config/KeyDerivation.h"
#include "config/PasswordCipher.h"
#include "config/Schema.h"

namespace {

namespace fs = std::filesystem;

// One delivered file for the whole run, removed at exit.
class DeliveredFile {
 public:
  // mkdtemp fills in the XXXXXX of the pattern in place and creates the folder, so after a success
  // pattern holds the folder's real name; any failure throws before a path is set.
  DeliveredFile() {
    std::string pattern = (fs::temp_directory_path() / "varnok-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    dir_ = pattern;
    path_ = (dir_ / "UsbConfig.mdb").string();
    // The database password given here must match the one BM_ConnectAndReadConfig passes to
    // ConnectDB, or every connection fails.
    varnok::config::CreateDeliveredDatabase(path_, "tulperk",
                                            varnok::cipher::EncryptText("TulPerk", "secret"));
  }
  // Removes the folder and the database in it.
  ~DeliveredFile() { fs::remove_all(dir_); }
  const std::string& Path() const { return path_; }

 private:
  fs::path dir_;
  std::string path_;
};

// A function-local static is built on the first call only, so just the first benchmark that asks
// creates the file; it is destroyed at program exit.
const DeliveredFile& File() {
  static const DeliveredFile file;
  return file;
}

constexpr const char* kPassword = "Abc123~xyz 789!QWE-+";  // 20 characters

// A new connection each iteration, so each timing includes opening the file and deriving its key,
// then reading PassWord from the Config table.
void BM_ConnectAndReadConfig(benchmark::State& state) {
  const std::string& path = File().Path();
  for (auto _ : state) {
    std::unique_ptr<varnok::ado::Connection> conn;
    if (!varnok::ado::ConnectDB(conn, path, "tulperk")) state.SkipWithError("ConnectDB failed");
    varnok::ado::Recordset rs;
    rs.Open(varnok::ado::Source::Table("Config"), *conn);
    benchmark::DoNotOptimize(rs.Text("PassWord"));
  }
}
BENCHMARK(BM_ConnectAndReadConfig)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The delivered file's key: 64000 rounds of PBKDF2-HMAC-SHA1 into 32 bytes.
constexpr int kRounds = 64000;
// Fifteen values are listed, so the sixteenth byte is zero-initialized.
constexpr std::array<unsigned char, 16> kSalt{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

void BM_KeyDerivation(benchmark::State& state) {
  std::array<unsigned char, 32> key{};
  for (auto _ : state) {
    varnok::sqlite::Pbkdf2HmacSha1("tulperk", kSalt, kRounds, key);
    benchmark::DoNotOptimize(key);
  }
}
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_KeyDerivationOpenSsl(benchmark::State& state) {
  std::array<unsigned char, 32> key{};
  for (auto _ : state) {
    // 7 is the length of "tulperk", so both benchmarks derive from the same password, salt, rounds
    // and key size.
    PKCS5_PBKDF2_HMAC_SHA1("tulperk", 7, kSalt.data(), kSalt.size(), kRounds, key.size(),
                           key.data());
    benchmark::DoNotOptimize(key);
  }
}
BENCHMARK(BM_KeyDerivationOpenSsl)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_EncryptText20(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(varnok::cipher::EncryptText("TulPerk", kPassword));
}
BENCHMARK(BM_EncryptText20)->Repetitions(5);

void BM_DecryptText20(benchmark::State& state) {
  // Encrypted once before the loop, so only decryption is timed.
  const std::string stored = varnok::cipher::EncryptText("TulPerk", kPassword);
  for (auto _ : state) benchmark::DoNotOptimize(varnok::cipher::DecryptText("TulPerk", stored));
}
BENCHMARK(BM_DecryptText20)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
