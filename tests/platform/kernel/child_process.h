// A forked child for tests of objects shared between processes. The child runs `body`,
// which reports one byte to the parent with Report(); then it stays until it is
// killed or released. Waits here are real events with generous time-outs.
#pragma once
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testing_support {

class ChildProcess {
 public:
  static constexpr int kSafetyTimeoutMs = 30000;

  // Starts the child. `body` gets a function that sends one byte to the parent.
  explicit ChildProcess(const std::function<void(const std::function<void(char)>&)>& body) {
    if (pipe(up_) != 0 || pipe(down_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(up_[0]);
      close(down_[1]);
      int up = up_[1];
      body([up](char c) { [[maybe_unused]] ssize_t n = write(up, &c, 1); });
      char c;
      [[maybe_unused]] ssize_t n = read(down_[0], &c, 1);  // until released or killed
      _exit(0);
    }
    close(up_[1]);
    close(down_[0]);
  }
  ~ChildProcess() {
    if (pid_ > 0 && !reaped_) Kill();
    close(up_[0]);
    close(down_[1]);
  }

  bool started() const { return pid_ > 0; }
  // The next byte the child reported, or -1 when it ended or the safety time-out passed.
  int Next() {
    pollfd fd{up_[0], POLLIN, 0};
    if (poll(&fd, 1, kSafetyTimeoutMs) != 1) return -1;
    char c;
    return read(up_[0], &c, 1) == 1 ? static_cast<unsigned char>(c) : -1;
  }
  // kill -9, then reap. Returns the wait status.
  int Kill() {
    kill(pid_, SIGKILL);
    return Reap();
  }
  // Lets the child return from its body and exit 0.
  int Release() {
    char c = 0;
    [[maybe_unused]] ssize_t n = write(down_[1], &c, 1);
    return Reap();
  }
  int Reap() {
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return status;
  }

 private:
  int up_[2] = {-1, -1};
  int down_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool reaped_ = false;
};

}  // namespace testing_support
