// orvalis-touch: the touch input side of OrvalisView.
#include <csignal>
#include <iostream>

#include "tools/touch/touch_tool.h"

namespace {

std::atomic<bool> stopRequested{false};

void OnStopSignal(int) {
  stopRequested.store(true, std::memory_order_relaxed);
}

}  // namespace

int main(int argc, char** argv) {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> args(argv + 1, argv + argc);
  return touchtool::RunTouchTool(args, std::cout, std::cerr, stopRequested);
}
