// Start-up of the real programs, timed from the spawn: a headless orvalisview until its
// message port is published (the moment clients can reach its window: the port opens
// once the main window exists), at 800x480 and 3840x2160, seen with inotify instead of
// polling; and the version line of each program to its exit. Baseline in the same run:
// `orvalis-touch --version` to its exit, a process that loads nothing of the viewer's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The programs of this build, or of the build named by $ORVALIS_BIN_DIR (to compare two).
std::string Program(const char* name) {
  const char* dir = std::getenv("ORVALIS_BIN_DIR");
  return std::string(dir && *dir ? dir : ORVALIS_BINARY_DIR) + "/" + name;
}

// A private device root and runtime directory (with its ports directory) for the run.
class StartDirs {
 public:
  StartDirs() {
    char pattern[] = "/tmp/orvstart.XXXXXX";
    if (mkdtemp(pattern)) dir_ = pattern;
    mkdir((dir_ + "/rt").c_str(), 0700);
    mkdir((dir_ + "/rt/ports").c_str(), 0700);
    setenv("ORVALIS_ROOT", (dir_ + "/root").c_str(), 1);
    setenv("ORVALIS_RUNTIME_DIR", (dir_ + "/rt").c_str(), 1);
  }
  ~StartDirs() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string ports() const { return dir_ + "/rt/ports"; }

 private:
  std::string dir_;
};

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits until a name ending in ".sock" is moved into the watched directory.
bool WaitForPort(int watch) {
  alignas(inotify_event) char events[4096];
  for (;;) {
    const ssize_t n = read(watch, events, sizeof events);
    if (n <= 0) return false;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(events + at);
      const std::size_t length = e->len ? std::strlen(e->name) : 0;
      if (length > 5 && std::strcmp(e->name + length - 5, ".sock") == 0) return true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
}

void BM_HeadlessStartToPort(benchmark::State& state) {
  const StartDirs dirs;
  const std::string screen = std::to_string(state.range(0)) + "x" + std::to_string(state.range(1));
  const std::vector<std::string> args = {Program("orvalisview"), "--display", "headless",
                                         "--screen", screen};
  const int watch = inotify_init1(IN_CLOEXEC);
  inotify_add_watch(watch, dirs.ports().c_str(), IN_MOVED_TO);
  // Seconds from the spawn to the port, or a negative number when it never came.
  const auto startOnce = [&] {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = Spawn(args);
    if (pid < 0) return -1.0;
    const bool up = WaitForPort(watch);
    const auto ready = std::chrono::steady_clock::now();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return up ? std::chrono::duration<double>(ready - start).count() : -1.0;
  };
  startOnce();  // the first start writes the settings' defaults: not counted
  for (auto _ : state) {
    const double seconds = startOnce();
    if (seconds < 0) {
      state.SkipWithError("orvalisview did not start");
      break;
    }
    state.SetIterationTime(seconds);
  }
  close(watch);
}
BENCHMARK(BM_HeadlessStartToPort)
    ->Args({800, 480})
    ->Args({3840, 2160})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// A program's version line, to its exit.
void BM_Version(benchmark::State& state, const char* program) {
  const std::vector<std::string> args = {Program(program), "--version"};
  for (auto _ : state) {
    const pid_t pid = Spawn(args);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      state.SkipWithError("the program failed");
      break;
    }
  }
}
BENCHMARK_CAPTURE(BM_Version, orvalis_touch_baseline, "orvalis-touch")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Version, orvalisview, "orvalisview")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
