// LoadSettings on a fresh device root (the key created, 49 values written back) and on a
// complete one (nothing written), against a plain read of the same hive file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/metrics.h"
#include "platform/base/paths.h"
#include "settings/settings.h"

namespace {

namespace fs = std::filesystem;

// A private device root for the whole run.
const std::string& BenchRoot() {
  static const std::string root = [] {
    std::string pattern = (fs::temp_directory_path() / "orvbench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    std::string error;
    if (!plat::InitDeviceRoot(pattern, &error)) std::abort();
    plat::SetScreenSize(800, 480);
    return pattern;
  }();
  return root;
}

std::string HiveFile() {
  return BenchRoot() + "/registry/HKLM.reg";
}

// Loads the settings as the viewer does at start, outside companion mode.
void Load() {
  ViewerSettings settings;
  Screen screen;
  LoadSettings(settings, screen, false);
}

void CompleteRoot() {
  if (!fs::exists(HiveFile())) Load();
}

void BM_PlainReadOfTheHiveFile(benchmark::State& state) {
  CompleteRoot();
  for (auto _ : state) {
    std::ifstream in(HiveFile(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    benchmark::DoNotOptimize(out.str().size());
  }
}
BENCHMARK(BM_PlainReadOfTheHiveFile)->Unit(benchmark::kMillisecond);

void BM_LoadSettingsFreshRoot(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(BenchRoot() + "/registry");
    state.ResumeTiming();
    Load();
  }
}
BENCHMARK(BM_LoadSettingsFreshRoot)->Unit(benchmark::kMillisecond);

void BM_LoadSettingsCompleteRoot(benchmark::State& state) {
  CompleteRoot();
  for (auto _ : state) Load();
}
BENCHMARK(BM_LoadSettingsCompleteRoot)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(BenchRoot());
  return 0;
}
