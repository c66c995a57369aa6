// orvalis-touch: the touch input side of OrvalisView.
#include <csignal>
#include <iostream>

#include "platform/base/stop_request.h"
#include "platform/base/warning_tally.h"
#include "tools/touch/touch_tool.h"

namespace {

std::atomic<bool> stopRequested{false};
volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal) {
  stopSignal = signal;
  stopRequested.store(true, std::memory_order_relaxed);
  plat::RequestStop(signal);  // file reads and waits give up too
}

}  // namespace

int main(int argc, char** argv) {
  plat::SetWarningProgram(touchtool::kProgram);  // the platform's warnings as ours
  plat::StopOnSignals();  // the stop's descriptor, for waits on other threads; handler below
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> args(argv + 1, argv + argc);
  const int code = touchtool::RunTouchTool(args, std::cout, std::cerr, stopRequested);
  // An interrupted run ends with 128 + the signal's number, as a shell reports it.
  if (code == touchtool::kExitInterrupted && stopSignal != 0) return 128 + stopSignal;
  return code;
}
