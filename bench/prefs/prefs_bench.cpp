// Preference store costs: a read is served from memory (target under 1 us); a write is a
// durable SQLite commit (WAL, synchronous=FULL), so it measures the device's sync.
// The store lives in KS_PREFS_BENCH_DIR if set, else in the temp folder.
#include "engine/prefs/player_prefs.h"
#include "engine/prefs/prefs.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace ks {
namespace {
namespace fs = std::filesystem;

// A store shaped like the game's: a few dozen keys of all three types.
class BenchStore {
public:
  BenchStore() {
    const char* base = std::getenv("KS_PREFS_BENCH_DIR");
    std::string tmpl = ((base ? fs::path(base) : fs::temp_directory_path()) / "ks-prefs-bench-XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
    prefs_ = std::make_unique<Prefs>(dir_ / "prefs.db");
    for (int i = 0; i < 8; ++i) prefs_->SetInt("CurrentLevel" + std::to_string(i), i);
    for (int i = 0; i < 10; ++i) prefs_->SetInt("PremiumBusDesign" + std::to_string(i), i & 1);
    for (const char* k : {"CurrentStage", "CurrentMaximumStage", "CurrentMaximumStageFlying", "TotalCash", "TotalXP",
                          "LoginDone", "Time", "Sound", "BusControls", "BusDesign", "Language", "Health"})
      prefs_->SetInt(k, 3);
    for (const char* k : {"Fuel", "pos1", "pos2", "pos3", "rot1", "rot2", "rot3"}) prefs_->SetFloat(k, 1.5f);
    prefs_->SetString("PlayerName", "Driver");
  }
  ~BenchStore() {
    prefs_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  Prefs& prefs() { return *prefs_; }

private:
  fs::path dir_;
  std::unique_ptr<Prefs> prefs_;
};

void BM_GetInt(benchmark::State& state) {
  BenchStore store;
  const std::string key = "CurrentMaximumStageFlying";
  for (auto _ : state) benchmark::DoNotOptimize(store.prefs().GetInt(key));
}
BENCHMARK(BM_GetInt);

// As game code calls it: a literal key becomes a std::string on every call.
void BM_GetIntLiteralKey(benchmark::State& state) {
  BenchStore store;
  for (auto _ : state) benchmark::DoNotOptimize(store.prefs().GetInt("CurrentMaximumStageFlying"));
}
BENCHMARK(BM_GetIntLiteralKey);

void BM_GetIntAbsent(benchmark::State& state) {
  BenchStore store;
  const std::string key = "NeverWritten";
  for (auto _ : state) benchmark::DoNotOptimize(store.prefs().GetInt(key, 7));
}
BENCHMARK(BM_GetIntAbsent);

void BM_GetFloat(benchmark::State& state) {
  BenchStore store;
  const std::string key = "Fuel";
  for (auto _ : state) benchmark::DoNotOptimize(store.prefs().GetFloat(key));
}
BENCHMARK(BM_GetFloat);

void BM_GetString(benchmark::State& state) {
  BenchStore store;
  const std::string key = "PlayerName";
  for (auto _ : state) benchmark::DoNotOptimize(store.prefs().GetString(key));
}
BENCHMARK(BM_GetString);

void BM_PlayerPrefsGetInt(benchmark::State& state) {
  BenchStore store;
  PlayerPrefs::Bind(&store.prefs());
  const std::string key = "TotalCash";
  for (auto _ : state) benchmark::DoNotOptimize(PlayerPrefs::GetInt(key));
  PlayerPrefs::Bind(nullptr);
}
BENCHMARK(BM_PlayerPrefsGetInt);

void BM_SetIntDurable(benchmark::State& state) {
  BenchStore store;
  const std::string key = "TotalCash";
  int v = 0;
  for (auto _ : state)
    if (!store.prefs().SetInt(key, ++v)) state.SkipWithError("write failed");
}
BENCHMARK(BM_SetIntDurable)->Unit(benchmark::kMicrosecond);

void BM_SetStringDurable(benchmark::State& state) {
  BenchStore store;
  const std::string key = "PlayerName";
  std::string v(64, 'a');
  for (auto _ : state) {
    v[state.iterations() % 64] ^= 1;
    if (!store.prefs().SetString(key, v)) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_SetStringDurable)->Unit(benchmark::kMicrosecond);

// Writing the value a key already holds costs no I/O: the copy in memory is the committed state.
void BM_SetIntUnchanged(benchmark::State& state) {
  BenchStore store;
  const std::string key = "TotalCash";
  for (auto _ : state) benchmark::DoNotOptimize(store.prefs().SetInt(key, 3));
}
BENCHMARK(BM_SetIntUnchanged);

void BM_OpenStore(benchmark::State& state) {
  BenchStore store;
  fs::path file = store.prefs().file();
  fs::path copy = file.parent_path() / "open.db";
  { Prefs p(copy); for (int i = 0; i < 40; ++i) p.SetInt("k" + std::to_string(i), i); }
  for (auto _ : state) {
    Prefs p(copy);
    benchmark::DoNotOptimize(p.HasKey("k1"));
  }
}
BENCHMARK(BM_OpenStore)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ks
