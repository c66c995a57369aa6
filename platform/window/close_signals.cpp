// SIGINT and SIGTERM as a close request: the handler only raises the stop request (so
// that a wait or read of the start-up gives up at once) and writes a byte to a pipe that
// the message loop watches, and the loop turns it into RequestCloseAll on the GUI thread.
// (A signalfd would need the signals blocked in every thread, including threads that
// libraries start before us.)
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/base/debug.h"
#include "platform/base/stop_request.h"
#include "platform/window/window_system.h"

namespace plat {
namespace {

int signalPipe[2] = {-1, -1};

void OnSignal(int signal) {
  const int saved = errno;
  RequestStop(signal);
  const char byte = 1;
  if (write(signalPipe[1], &byte, 1) < 0) {
    // The pipe is full: a close request is already waiting.
  }
  errno = saved;
}

void OnSignalPipe(int fd, void*) {
  char buffer[64];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
  RequestCloseAll();
}

}  // namespace

void InstallCloseOnSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
      DebugWarning("cannot watch SIGINT and SIGTERM (no pipe)");
      return;
    }
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    AddLoopFd(signalPipe[0], &OnSignalPipe, nullptr);
    // A signal of the start (StopOnSignals until now) closes as soon as the loop runs.
    if (StopRequested()) OnSignal(StopSignal());
  });
}

}  // namespace plat
