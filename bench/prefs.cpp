// Preference store costs: a committed write, a read, and Save (checkpoint).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/platform/PreferenceStore.h"

namespace {

std::filesystem::path FreshFolder(const char* name) {
  auto folder = std::filesystem::temp_directory_path() /
                ("hv-bench-" + std::string(name) + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// A store in a fresh temporary folder, removed afterwards.
class ScratchStore {
 public:
  explicit ScratchStore(const char* name)
      : folder_(FreshFolder(name)), store_(folder_ / "prefs.sqlite") {}
  ~ScratchStore() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  hv::PreferenceStore& store() { return store_; }

 private:
  std::filesystem::path folder_;
  hv::PreferenceStore store_;
};

void BM_SetInt(benchmark::State& state) {
  ScratchStore scratch("set");
  hv::PreferenceStore& store = scratch.store();
  int i = 0;
  for (auto _ : state) {
    store.SetInt("Coins", ++i);
    // Keeps the log short, as play does with its saves at scene changes.
    if (i % 1000 == 0) {
      state.PauseTiming();
      store.Save();
      state.ResumeTiming();
    }
  }
  benchmark::DoNotOptimize(store.GetInt("Coins"));
}
BENCHMARK(BM_SetInt);

void BM_GetInt(benchmark::State& state) {
  ScratchStore scratch("get");
  hv::PreferenceStore& store = scratch.store();
  for (int k = 0; k < 200; ++k) store.SetInt("key" + std::to_string(k), k);
  store.SetInt("Coins", 12);
  for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("Coins"));
}
BENCHMARK(BM_GetInt);

// Save after a burst of writes, the way a scene change follows a stretch of play.
void BM_SaveAfterWrites(benchmark::State& state) {
  ScratchStore scratch("save");
  hv::PreferenceStore& store = scratch.store();
  const int writes = static_cast<int>(state.range(0));
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int w = 0; w < writes; ++w) store.SetInt("key" + std::to_string(w), ++i);
    state.ResumeTiming();
    store.Save();
  }
}
BENCHMARK(BM_SaveAfterWrites)->Arg(1)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
