// What a start pays for the database (the key derivation dominates), and the cipher on a
// password as long as the settings window allows.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "config/ADO.h"
#include "config/Controls.h"
#include "config/Schema.h"

namespace {

namespace fs = std::filesystem;

// One delivered file for the whole run, removed at exit.
class DeliveredFile {
 public:
  DeliveredFile() {
    std::string pattern = (fs::temp_directory_path() / "varnok-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    dir_ = pattern;
    path_ = (dir_ / "UsbConfig.mdb").string();
    varnok::config::CreateDeliveredDatabase(path_, "tulperk",
                                            varnok::controls::EncryptText("TulPerk", "secret"));
  }
  ~DeliveredFile() { fs::remove_all(dir_); }
  const std::string& Path() const { return path_; }

 private:
  fs::path dir_;
  std::string path_;
};

const DeliveredFile& File() {
  static const DeliveredFile file;
  return file;
}

constexpr const char* kPassword = "Abc123~xyz 789!QWE-+";  // 20 characters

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

void BM_EncryptText20(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(varnok::controls::EncryptText("TulPerk", kPassword));
}
BENCHMARK(BM_EncryptText20)->Repetitions(5);

void BM_DecryptText20(benchmark::State& state) {
  const std::string stored = varnok::controls::EncryptText("TulPerk", kPassword);
  for (auto _ : state) benchmark::DoNotOptimize(varnok::controls::DecryptText("TulPerk", stored));
}
BENCHMARK(BM_DecryptText20)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
