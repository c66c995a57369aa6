// Driver check figures: the check engine over the largest recording in data/recordings,
// in events per second, against reading and parsing the same file alone in the same run
// (the target: within 2x of the read).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/touch/checks/driver_checks.h"
#include "tools/touch/record/recording.h"

namespace {

namespace fs = std::filesystem;

std::string RecordingsDir() {
  const char* env = std::getenv("ORVALIS_RECORDINGS");
  if (env && *env) return env;
  return std::string(ORVALIS_SOURCE_DIR) + "/data/recordings";
}

// The largest events file, with its description when it has one apart.
struct Largest {
  std::string events, desc;
};

const Largest& LargestRecording() {
  static const Largest largest = [] {
    Largest l;
    std::uintmax_t size = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(RecordingsDir(), ec)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".events" && ext != ".evemu") continue;
      if (entry.file_size(ec) <= size) continue;
      size = entry.file_size(ec);
      l.events = entry.path().string();
      const std::string name = entry.path().filename().string();
      l.desc =
          ext == ".events"
              ? (entry.path().parent_path() / (name.substr(0, name.find('.')) + ".desc")).string()
              : "";
    }
    return l;
  }();
  return largest;
}

// Reads the whole recording; each event goes to `observer` when there is one.
bool ReadRecording(touchtool::InputEventObserver* observer, std::int64_t* events,
                   std::string* error) {
  const Largest& file = LargestRecording();
  touchtool::Recording recording;
  if (!touchtool::OpenRecording(file.events, file.desc, -1, &recording, error)) return false;
  if (observer) observer->OnDevice(recording.device);
  touchtool::InputEvent e;
  touchtool::ReadStatus status;
  while ((status = recording.events->Next(&e, error)) == touchtool::ReadStatus::kEvent) {
    ++*events;
    if (observer) observer->OnEvent(e);
  }
  if (observer) observer->OnEnd();
  return status == touchtool::ReadStatus::kEnd;
}

void BM_ReadRecordingAlone(benchmark::State& state) {
  std::int64_t events = 0;
  std::string error;
  for (auto _ : state) {
    if (!ReadRecording(nullptr, &events, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  state.SetItemsProcessed(events);
  state.SetLabel(fs::path(LargestRecording().events).filename().string());
}
BENCHMARK(BM_ReadRecordingAlone)->Unit(benchmark::kMillisecond);

void BM_CheckRecording(benchmark::State& state) {
  std::int64_t events = 0;
  std::string error;
  for (auto _ : state) {
    touchtool::DriverChecks checks;
    if (!ReadRecording(&checks, &events, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(checks.report().checks.data());
  }
  state.SetItemsProcessed(events);
  state.SetLabel(fs::path(LargestRecording().events).filename().string());
}
BENCHMARK(BM_CheckRecording)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
