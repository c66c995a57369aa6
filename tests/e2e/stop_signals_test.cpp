// SIGINT and SIGTERM end orvalis-ctl's waits (for a window, a reply, a script's pause):
// the program ends by itself, with 130 or 143 and nothing on stderr.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_support.h"

namespace e2e {
namespace {

using testing_support::TestDirs;

// Whether the process sits in a poll now (the waits poll), per /proc/PID/syscall.
bool InPoll(pid_t pid) {
  const std::string call = testing_support::ReadFile("/proc/" + std::to_string(pid) + "/syscall");
  const long number = call.empty() ? -1 : std::strtol(call.c_str(), nullptr, 10);
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

// Polls until the program is observably waiting, at most 20 s.
bool Waiting(pid_t pid) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    if (InPoll(pid)) return true;
    std::this_thread::yield();
  }
  return false;
}

TEST(StopSignalsE2E, EveryWaitOfOrvalisCtlEndsAtTheSignal) {
  struct Case {
    const char* what;
    std::vector<std::string> args;  // PLAY stands for the script
    const char* script;             // its lines
    const char* said;               // on stderr after the script's name; null: nothing
  } cases[] = {
      {"waiting for a window", {"wait", "--timeout", "600"}, nullptr, nullptr},
      {"a script's pause", {"play", "PLAY"}, "sleep 600000\nclose\n", nullptr},
      // The session it began is ended before it goes.
      {"a pause inside a session",
       {"play", "PLAY"},
       "gesture BEGIN 10 10\nsleep 600000\nclose\n",
       ":1: the session begun here was ended with an END\n"},
  };
  for (const Case& c : cases) {
    for (int signal : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(std::string(c.what) + ", signal " + std::to_string(signal));
      TestDirs dirs;
      const std::string dir = dirs.root() + "/..";
      const std::string script = dir + "/pause.play";
      std::unique_ptr<Viewer> viewer;
      if (c.script) {
        testing_support::WriteFile(script, c.script);
        viewer = std::make_unique<Viewer>(dirs);
        ASSERT_TRUE(viewer->Started()) << viewer->process().Stderr();
      }
      std::vector<std::string> args;
      for (const std::string& a : c.args) args.push_back(a == "PLAY" ? script : a);
      Background ctl("orvalis-ctl", args, dir);
      ASSERT_TRUE(Waiting(ctl.pid()));
      ctl.Signal(signal);
      EXPECT_EQ(ctl.Wait(), 128 + signal) << ctl.Stderr();
      EXPECT_TRUE(ctl.ExitedByItself());
      EXPECT_EQ(ctl.Stderr(), c.said ? "orvalis-ctl: warning: " + script + c.said : std::string());
      if (viewer) {
        // The script stopped in its pause: the close after it was never sent.
        EXPECT_EQ(viewer->Close(), 0);
        if (c.said) {
          EXPECT_EQ(Count(viewer->DebugLog(), "BEGIN"), Count(viewer->DebugLog(), "END"));
        }
      }
    }
  }
}

}  // namespace
}  // namespace e2e
