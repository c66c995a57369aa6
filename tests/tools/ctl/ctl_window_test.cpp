// orvalis-ctl's window commands and play, run as the real program against a port served
// in this test process.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/error.h"
#include "platform/port/port_server_thread.h"
#include "support/test_env.h"

namespace {

using port_test::Received;
using ::testing::HasSubstr;

// exitCode stays -1 when the pipes could not be made, and is -1 when a signal ended the program.
struct CtlRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs orvalis-ctl with `args` in `cwd` and collects both streams.
CtlRun RunCtl(const std::vector<std::string>& args, const std::string& cwd = ".") {
  const std::string program = std::string(ORVALIS_BIN_DIR) + "/orvalis-ctl";
  int out[2], err[2];
  CtlRun run;
  // Close-on-exec drops the child's original pipe ends at execv; the copies dup2 makes on 1 and 2
  // do not inherit the flag and stay open.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return run;
  // The pointers refer to the strings in program and args, which outlive the child's use of them;
  // execv wants a null pointer at the end.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (chdir(cwd.c_str()) != 0) _exit(127);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the static destructors and stdio flushing of the
    // copied test process; a plain exit would let the child delete the directories its parent
    // still uses.
    _exit(127);
  }
  // The parent must give up its write ends, or read would never report the end of the streams
  // after the child exits.
  close(out[1]);
  close(err[1]);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  // Both streams are drained together: reading one to its end first could deadlock with a child
  // blocked on the other, full pipe. The 30 seconds apply to each poll, so any output starts them
  // anew.
  while (open > 0 && poll(fds, 2, 30000) > 0) {
    for (int i = 0; i < 2; ++i) {
      // A stream that ended has fd -1, which poll ignores. Any event counts, not just POLLIN,
      // because a closed pipe may report only POLLHUP.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class CtlWindowTest : public ::testing::Test {
 protected:
  // Made before each test body, so a port server started there and the orvalis-ctl child, which
  // inherits the environment, share one private namespace directory.
  testing_support::TestDirs dirs_;
};

// No window is served here, so a command that looked for one before checking its arguments would
// exit with 1 instead of 2.
TEST_F(CtlWindowTest, WrongUsageExitsTwoAndNamesTheFault) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // 0x100000000 is 2^32, one more than a 32-bit number can hold.
  const Case cases[] = {
      {{}, "no command"},
      {{"frobnicate"}, "unknown command \"frobnicate\""},
      {{"--colour"}, "unknown option \"--colour\""},
      {{"--class"}, "--class needs a NAME"},
      {{"post"}, "usage: post MSG"},
      {{"post", "0x1G"}, "MSG must be a 32-bit number, not \"0x1G\""},
      {{"post", "0x100000000"}, "MSG must be a 32-bit number"},
      {{"post", "0x8000", "1", "2", "3"}, "usage: post MSG"},
      {{"close", "now"}, "usage: close"},
      {{"wait", "--timeout", "soon"}, "--timeout needs seconds"},
      {{"snapshot", "--client"}, "usage: snapshot"},
      {{"text", "abc"}, "ID must be a 32-bit number"},
  };
  for (const Case& c : cases) {
    const CtlRun run = RunCtl(c.args);
    EXPECT_EQ(run.exitCode, 2) << c.says;
    EXPECT_THAT(run.err, HasSubstr(c.says));
  }
  const CtlRun help = RunCtl({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* command : {"wait", "post", "close", "snapshot", "text", "gesture", "play"}) {
    // The two leading spaces tie the match to an indented entry in the help, not to the word
    // elsewhere in the text.
    EXPECT_THAT(help.out, HasSubstr(std::string("  ") + command));
  }
}

TEST_F(CtlWindowTest, EveryCommandFailsClearlyWhenNoWindowOfTheClassRuns) {
  // The arguments are all valid, so the absent window is the only reason to fail; a timeout of 0
  // keeps wait from holding up the test.
  const std::vector<std::vector<std::string>> commands = {
      {"wait", "--timeout", "0"}, {"post", "0x8000"}, {"close"},
      {"snapshot", "x.png"},      {"text", "102"},
  };
  for (const auto& args : commands) {
    std::vector<std::string> withClass{"--class", "AbsentClass"};
    withClass.insert(withClass.end(), args.begin(), args.end());
    const CtlRun run = RunCtl(withClass);
    EXPECT_EQ(run.exitCode, 1) << args[0];
    EXPECT_THAT(run.err, HasSubstr("no window of class \"AbsentClass\" is running")) << args[0];
  }
}

TEST_F(CtlWindowTest, CommandsReachTheRunningWindow) {
  port_test::PortServerThread server(port_test::UniqueClassName("CtlWindow"));
  ASSERT_TRUE(server.Start()) << server.error();
  const std::string cls = server.className();

  EXPECT_EQ(RunCtl({"--class", cls, "wait"}).exitCode, 0);
  // Also covers the --class=NAME spelling and a negative parameter, which must arrive as -3.
  EXPECT_EQ(RunCtl({"--class=" + cls, "post", "0x8001", "5", "-3"}).exitCode, 0);
  const CtlRun refused = RunCtl({"--class", cls, "post", "0x0002"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_THAT(refused.err, HasSubstr("not accepted from outside"));
  EXPECT_EQ(RunCtl({"--class", cls, "close"}).exitCode, 0);
  // Sent last as an end marker. The exact list below then shows that close arrived as 0x0010 and
  // that the refused 0x0002 never reached the window.
  EXPECT_EQ(RunCtl({"--class", cls, "post", "0xBFFE"}).exitCode, 0);
  EXPECT_THAT(server.WaitFor(0xBFFE),
              ::testing::ElementsAre(Received{0x8001, 5, -3}, Received{0x0010, 0, 0},
                                     Received{0xBFFE, 0, 0}));

  const CtlRun text = RunCtl({"--class", cls, "text", "102"});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.out, "hello\nworld\n");
  const CtlRun missing = RunCtl({"--class", cls, "text", "7"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_THAT(missing.err, HasSubstr("no child window 7"));

  // A relative path is the caller's, not the program's.
  const CtlRun snapshot =
      RunCtl({"--class", cls, "snapshot", "--client", "shot.png"}, dirs_.root());
  EXPECT_EQ(snapshot.exitCode, 0) << snapshot.err;
  EXPECT_TRUE(std::filesystem::exists(dirs_.root() + "/shot.png"));
}

constexpr std::uint32_t kGestureMessage = 0x9100;  // a gesture as this window gets it
constexpr std::uint8_t kEnd = 2, kScroll = 8, kHold = 9;
// Atomic because HandleGesture writes these on behalf of the server while the test body reads
// them.
std::atomic<int> g_handledGestures{0};
std::atomic<int> g_lastHandledKind{0};

// Gesture requests as the program serves them: answered once the window has handled
// them; HOLD refused at once, SCROLL refused as a gesture of a session the program ended.
plat::PortReply DeferOrRefuse(plat::Hwnd window, const std::uint8_t* payload, std::size_t size) {
  // Checked first, so that reading byte 8, the gesture's kind, stays within the payload.
  if (size != 48)
    return plat::PortReply{static_cast<std::int32_t>(plat::kErrorInvalidData), "size"};
  if (payload[8] == kHold)
    return plat::PortReply{static_cast<std::int32_t>(plat::kErrorAccessDenied), "HOLD refused"};
  if (payload[8] == kScroll)
    return plat::PortReply{static_cast<std::int32_t>(plat::kErrorOperationAborted),
                           plat::kPortSessionEndedText};
  // The ticket travels in wParam and the kind in lParam; HandleGesture completes the reply with
  // that ticket, so play learns of success only after the window has handled the gesture.
  const plat::PortTicket ticket = plat::PortDeferReply();
  plat::PostMessage(window, kGestureMessage, static_cast<plat::WParam>(ticket), payload[8]);
  return plat::PortReply{};
}

void HandleGesture(plat::Hwnd, const Received& message) {
  if (message.message != kGestureMessage) return;
  // Counted before the reply is completed, so once play has its last answer the counters already
  // include that gesture.
  ++g_handledGestures;
  g_lastHandledKind = static_cast<int>(message.lParam);
  plat::PortCompleteReply(static_cast<plat::PortTicket>(message.wParam), 0, {});
}

TEST_F(CtlWindowTest, PlayReportsWhatTheWindowHandledAndStopsAtARefusedGesture) {
  port_test::PortServerThread server(port_test::UniqueClassName("CtlPlay"), &HandleGesture);
  ASSERT_TRUE(server.Start()) << server.error();
  plat::SetPortHandler(plat::PortRequest::kGesture, &DeferOrRefuse);
  constexpr int kLines = 1000;
  constexpr int kDepth = 128;  // play's gestures in flight
  constexpr int kFailLine = 100;
  struct Case {
    bool session;         // line 1 is a BEGIN
    const char* refused;  // the line kFailLine, or null for none
    int exitCode;
    const char* err;
    bool endSent;  // play ended the session it began
  };
  // After HOLD the session still exists and play must end it; after SCROLL the program has already
  // ended it, so no END may follow.
  const Case cases[] = {
      {false, nullptr, 0, "", false},
      {false, "gesture HOLD 1 1", 1, "flood.play:100: gesture: HOLD refused; script stopped, ",
       false},
      {true, "gesture HOLD 1 1", 1, "flood.play:100: gesture: HOLD refused; script stopped, ",
       true},
      {true, "gesture SCROLL 1 1", 1,
       "flood.play:100: gesture: the session was ended by the program", false},
  };
  const std::string file = dirs_.root() + "/flood.play";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.refused ? c.refused : "none") + (c.session ? " in a session" : ""));
    std::string script;
    for (int line = 1; line <= kLines; ++line) {
      if (line == 1 && c.session)
        script += "gesture BEGIN 1 1\n";
      else
        script +=
            line == kFailLine && c.refused ? std::string(c.refused) + "\n" : "gesture PAN 1 1\n";
    }
    testing_support::WriteFile(file, script);
    g_handledGestures = 0;
    g_lastHandledKind = 0;
    const CtlRun run = RunCtl({"--class", server.className(), "play", file});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.err));
    if (c.refused == nullptr) {
      EXPECT_THAT(run.out,
                  ::testing::MatchesRegex(
                      "play: 1000 gestures handled in [0-9]+\\.[0-9] ms \\([0-9]+ handled/s\\)\n"));
      EXPECT_EQ(g_handledGestures, kLines);
      continue;
    }
    EXPECT_EQ(run.out, "");
    // What was in flight when the refusal came back, counted as such, and after it
    // nothing but the END of the session the script began.
    const int end = c.endSent ? 1 : 0;
    // The 99 lines before the refused one were handled for certain, BEGIN included. With 160
    // handled in the HOLD session case, 160 - 1 - 99 leaves 60 later gestures, and the error text
    // must name that 60.
    const int later = g_handledGestures - end - (kFailLine - 1);
    EXPECT_GE(later, 0);
    EXPECT_LE(later, kDepth);
    if (std::string(c.refused).find("HOLD") != std::string::npos) {
      EXPECT_THAT(run.err, HasSubstr(std::to_string(later) + " later gesture"));
    }
    // END must also be the last gesture handled: a PAN arriving after it would change the recorded
    // kind.
    EXPECT_EQ(g_lastHandledKind == kEnd, c.endSent);
    // The colon after the 1 keeps this from matching the "flood.play:100:" message.
    EXPECT_EQ(run.err.find("flood.play:1: the session begun here was ended") != std::string::npos,
              c.endSent)
        << run.err;
  }
  // The handler was set outside the server object, so it is cleared here rather than left to later
  // tests in this process.
  plat::SetPortHandler(plat::PortRequest::kGesture, nullptr);
}

}  // namespace
