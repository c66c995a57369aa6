// Recording replay parsing speed, events per second: the largest recording of the
// project read from memory as libinput record YAML (libyaml) and as evemu (baseline),
// every event taken from the reader, without the frame tracker.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "tools/touch/record/recording.h"

namespace {

std::string RecordingsDir() {
  const char* env = std::getenv("ORVALIS_RECORDINGS");
  return env && *env ? env : std::string(ORVALIS_SOURCE_DIR) + "/data/recordings";
}

void Parse(benchmark::State& state, const char* file) {
  const std::string path = RecordingsDir() + "/" + file;
  std::string text, error;
  if (!touchtool::ReadFileText(path, &text, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::int64_t events = 0;
  for (auto _ : state) {
    touchtool::Recording recording;
    if (!touchtool::OpenRecordingText(text, path, "", -1, &recording, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    touchtool::InputEvent e;
    while (recording.events->Next(&e, &error) == touchtool::ReadStatus::kEvent) {
      benchmark::DoNotOptimize(e);
      ++events;
    }
  }
  state.SetItemsProcessed(events);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

void BM_EvemuParseBaseline(benchmark::State& state) {
  Parse(state, "dell_canvas_touch.evemu");
}
BENCHMARK(BM_EvemuParseBaseline)->Unit(benchmark::kMillisecond);

void BM_YamlParse(benchmark::State& state) {
  Parse(state, "dell_canvas_touch.yml");
}
BENCHMARK(BM_YamlParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
