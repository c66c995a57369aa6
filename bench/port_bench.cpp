// The message port: a message posted from another process until its handling in the
// window procedure, next to an empty SEQPACKET round trip between two processes.
//
// The program side runs in a child process (headless display, a window whose procedure
// answers 0x8000 with one byte on a pipe); this process is the client.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/port/port.h"
#include "platform/window/display.h"
#include "platform/window/window.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kBenchMessage = 0x8000;
constexpr const char16_t* kBenchClass = u"PortBenchClass";
constexpr const char* kBenchClassUtf8 = "PortBenchClass";

// Set in the child by RunProgram, because the window procedure has no parameter to carry it; it
// stays -1 in the client process.
int g_handledPipe = -1;

plat::LResult BenchProc(plat::Hwnd window, std::uint32_t message, plat::WParam w, plat::LParam l) {
  if (message == kBenchMessage) {
    const char byte = 1;
    // A lost byte would leave the client blocked in read. Aborting closes the child's write end,
    // so that read returns 0 and the benchmark reports the failure.
    if (write(g_handledPipe, &byte, 1) != 1) std::abort();
    return 0;
  }
  if (message == plat::kWmPaint) {
    plat::PaintStruct ps;
    plat::BeginPaint(window, &ps);
    plat::EndPaint(window, &ps);
    return 0;
  }
  if (message == plat::kWmDestroy) {
    // Makes GetMessage in RunProgram return 0, which ends the loop and leads to the orderly stop
    // of port and display.
    plat::PostQuitMessage(0);
    return 0;
  }
  return plat::DefWindowProc(window, message, w, l);
}

// Body of the forked child. It leaves through _exit, so the exit handlers and unflushed stdio
// buffers copied from the parent do not run a second time.
[[noreturn]] void RunProgram(int handledPipe) {
  g_handledPipe = handledPipe;
  std::string error;
  plat::DisplayOptions options;
  options.backend = "headless";
  if (!plat::OpenDisplay(options, &error)) _exit(1);
  plat::WindowClass wc = {};
  wc.windowProc = &BenchProc;
  wc.className = kBenchClass;
  if (!plat::RegisterClass(&wc)) _exit(1);
  const plat::Hwnd window = plat::CreateWindow(0, kBenchClass, u"bench", plat::kWsVisible, 0, 0,
                                               200, 100, plat::kNoHandle, 0, 0, nullptr);
  if (window == plat::kNoHandle || !plat::StartMessagePort(kBenchClass, window, &error)) _exit(1);
  plat::Msg msg;
  while (plat::GetMessage(&msg, plat::kNoHandle, 0, 0) > 0) plat::DispatchMessage(&msg);
  plat::StopMessagePort();
  plat::CloseDisplay();
  _exit(0);
}

// Reorders the samples, as nth_element only puts the middle one in place. With an even count it
// takes the upper middle: index 10000 of 20000. No samples give 0.
double MedianMicros(std::vector<double>* samples) {
  if (samples->empty()) return 0;
  const auto middle = samples->begin() + static_cast<std::ptrdiff_t>(samples->size() / 2);
  std::nth_element(samples->begin(), middle, samples->end());
  return *middle;
}

double Micros(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// Baseline: an 8-byte message to another process and back on a SEQPACKET pair.
void BM_EmptySeqpacketRoundTrip(benchmark::State& state) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
    state.SkipWithError("socketpair failed");
    return;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(pair[0]);
    char buffer[8];
    ssize_t n;
    while ((n = recv(pair[1], buffer, sizeof buffer, 0)) > 0) send(pair[1], buffer, n, 0);
    _exit(0);
  }
  // Each side keeps just its own end. The child's recv can then return 0 once the parent closes
  // pair[0], which ends the echo loop; otherwise waitpid below would never return.
  close(pair[1]);
  std::vector<double> samples;
  char buffer[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    // MSG_NOSIGNAL turns a dead child into an error instead of a SIGPIPE that would kill the
    // benchmark.
    send(pair[0], buffer, sizeof buffer, MSG_NOSIGNAL);
    // An error's -1 becomes a huge unsigned value in this comparison, so errors, end of stream and
    // short messages all count as failure.
    if (recv(pair[0], buffer, sizeof buffer, 0) != sizeof buffer) {
      state.SkipWithError("echo failed");
      break;
    }
    samples.push_back(Micros(Clock::now() - start));
  }
  close(pair[0]);
  waitpid(child, nullptr, 0);
  state.counters["median_us"] = MedianMicros(&samples);
}

// Owns the child process, its private directory, the pipe and the port connection. The destructor
// also cleans up after a Start that failed halfway.
class ProgramProcess {
 public:
  bool Start() {
    char dir[] = "/tmp/orvbench.XXXXXX";
    if (mkdtemp(dir) == nullptr) return false;
    dir_ = dir;
    // Set before the fork, so that client and child use the same runtime directory.
    setenv("ORVALIS_RUNTIME_DIR", dir, 1);
    if (pipe(pipe_) != 0) return false;
    child_ = fork();
    if (child_ == 0) {
      close(pipe_[0]);
      RunProgram(pipe_[1]);
    }
    // With the child holding the sole write end, a read here returns 0 when the child dies instead
    // of blocking.
    close(pipe_[1]);
    return connection_.Open(kBenchClassUtf8, 10000).status == 0;
  }
  ~ProgramProcess() {
    // This local hides the close function, hence the ::close further down. The child is asked to
    // quit by message, and gets SIGTERM if the post fails, so that waitpid can return.
    const std::vector<std::uint8_t> close = Post(plat::kWmClose);
    if (connection_.Call(plat::PortRequest::kPost, close.data(), close.size()).status != 0 &&
        child_ > 0) {
      kill(child_, SIGTERM);
    }
    if (child_ > 0) waitpid(child_, nullptr, 0);
    ::close(pipe_[0]);
    std::error_code ignored;
    // Runs after the child has been waited for, since the child uses the directory; the error_code
    // form does not throw on a file system error.
    std::filesystem::remove_all(dir_, ignored);
  }
  static std::vector<std::uint8_t> Post(std::uint32_t message) {
    std::vector<std::uint8_t> body(20, 0);
    // The message goes into the first four bytes, lowest first, and the other 16 stay zero: 0x8000
    // becomes 00 80 00 00.
    for (int i = 0; i < 4; ++i) body[i] = static_cast<std::uint8_t>(message >> (8 * i));
    return body;
  }
  plat::PortConnection& connection() { return connection_; }
  int handled() const { return pipe_[0]; }

 private:
  std::string dir_;
  int pipe_[2] = {-1, -1};
  pid_t child_ = -1;
  plat::PortConnection connection_;
};

// A post from this process: its reply, then the window procedure's byte for its handling.
void BM_PostToWindowProcedure(benchmark::State& state) {
  ProgramProcess program;
  if (!program.Start()) {
    state.SkipWithError("the program side did not start");
    return;
  }
  const std::vector<std::uint8_t> post = ProgramProcess::Post(kBenchMessage);
  std::vector<double> samples;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const plat::PortReply reply =
        program.connection().Call(plat::PortRequest::kPost, post.data(), post.size());
    char byte;
    // The byte must be read in every pass; one left in the pipe would be taken for the handling of
    // the next post.
    if (reply.status != 0 || read(program.handled(), &byte, 1) != 1) {
      state.SkipWithError("post failed");
      break;
    }
    samples.push_back(Micros(Clock::now() - start));
  }
  state.counters["median_us"] = MedianMicros(&samples);
}

// A ping: the port's own cost on top of the baseline, without the message queue.
void BM_PortPingRoundTrip(benchmark::State& state) {
  ProgramProcess program;
  if (!program.Start()) {
    state.SkipWithError("the program side did not start");
    return;
  }
  std::vector<double> samples;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    // Nothing is read from the pipe here, because a ping does not reach BenchProc.
    if (program.connection().Call(plat::PortRequest::kPing, nullptr, 0).status != 0) {
      state.SkipWithError("ping failed");
      break;
    }
    samples.push_back(Micros(Clock::now() - start));
  }
  state.counters["median_us"] = MedianMicros(&samples);
}

// A fixed count spares the library's trial runs, each of which would fork a new child, and gives
// every median the same number of samples.
BENCHMARK(BM_EmptySeqpacketRoundTrip)->Iterations(20000);
BENCHMARK(BM_PortPingRoundTrip)->Iterations(20000);
BENCHMARK(BM_PostToWindowProcedure)->Iterations(20000);

}  // namespace

BENCHMARK_MAIN();
