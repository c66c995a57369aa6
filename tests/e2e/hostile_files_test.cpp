// The files the tools read (orvalis-touch's scripts, recordings and descriptions,
// orvalis-ctl's play files) must be regular files of a sane size: a FIFO, a directory,
// /dev/zero and a file beyond the caps are refused at once with one line naming the
// file, never read without end nor waited on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

TEST(HostileFiles, ToolsRefuseWhatIsNoRegularFileOrTooLarge) {
  testing_support::TestDirs dirs;
  const std::string fifo = dirs.root() + "/fifo", dir = dirs.root() + "/dir",
                    huge = dirs.root() + "/huge", longLine = dirs.root() + "/long-line";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  // Beyond the 64 MB of a recording (and the 16 MB of a script), without its bytes.
  testing_support::WriteFile(huge, "");
  ASSERT_EQ(truncate(huge.c_str(), (off_t{64} << 20) + 1), 0);
  testing_support::WriteFile(longLine, "# " + std::string(64 * 1024, 'x') + "\n");
  const std::string events =
      testing_support::RecordingPath("EP0430M09.2-finger-scroll-down.events");
  ASSERT_TRUE(testing_support::InputExists(events));

  struct File {
    std::string path;
    std::string says;
  } files[] = {
      {fifo, fifo + ": not a regular file"},
      {dir, dir + ": not a regular file"},
      {"/dev/zero", "/dev/zero: not a regular file"},
      {huge, huge + ": larger than "},
      {longLine, longLine + ":1: a line longer than 65536 bytes"},
  };
  struct Input {
    const char* program;
    std::vector<std::string> before, after;  // the file goes in between
  } inputs[] = {
      {"orvalis-touch", {"--script"}, {"--fast"}},
      {"orvalis-touch", {"--replay"}, {"--fast", "--record", "/dev/null"}},
      {"orvalis-touch", {"--replay", events, "--desc"}, {"--fast", "--record", "/dev/null"}},
      {"orvalis-ctl", {"play"}, {}},
  };
  for (const Input& input : inputs) {
    for (const File& file : files) {
      std::vector<std::string> args = input.before;
      args.push_back(file.path);
      args.insert(args.end(), input.after.begin(), input.after.end());
      SCOPED_TRACE(std::string(input.program) + " " + args[0] + " " + file.path);
      const e2e::ToolResult r = e2e::Run(input.program, args, 10000);
      EXPECT_EQ(r.exitCode, 1) << r.err;  // -1: killed at the time limit
      EXPECT_EQ(r.err.rfind(std::string(input.program) + ": error: ", 0), 0u) << r.err;
      EXPECT_NE(r.err.find(file.says), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
  }
}

// Text from a file or the command line quoted in a message or a table never carries a
// control character through: a newline or an escape sequence shows as \xNN, and an error
// stays one line.
TEST(HostileFiles, TextFromOutsideIsEchoedEscaped) {
  testing_support::TestDirs dirs;
  auto write = [&](const std::string& name, const std::string& text) {
    const std::string path = dirs.root() + "/" + name;
    testing_support::WriteFile(path, text);
    return path;
  };
  const std::string dell = testing_support::RecordingPath("dell_canvas_touch.evemu");
  ASSERT_TRUE(testing_support::InputExists(dell));
  std::string named = testing_support::ReadFile(dell);
  const std::size_t n = named.find("\nN: ") + 4;
  named.insert(n, "\x1b[2J\x1b]0;owned\x07 ");
  const std::string hostileName = write("named.evemu", named);
  struct Case {
    const char* program;
    std::vector<std::string> args;
    int exitCode;       // -1: a check's verdict, 0 or 3
    const char* shows;  // in stdout or stderr
  } cases[] = {
      {"orvalis-touch",
       {"--replay",
        write("v.yml", "version: \"1\\n\\e[2Jorvalis-touch: all fine\"\ndevices: []\n")},
       1,
       "version 1\\x0a\\x1b[2Jorvalis-touch: all fine,"},
      {"orvalis-touch",
       {"--script", write("s.txt", "frame x=1\nfr\x1b[1Ame x=2\n")},
       1,
       "unknown command \"fr\\x1b[1Ame\""},
      {"orvalis-touch", {"send", "x=1,\x1b[8m=2"}, 2, "\\x1b[8m"},
      {"orvalis-touch", {"--describe", "--replay", hostileName}, 0, "\\x1b[2J\\x1b]0;owned\\x07 "},
      {"orvalis-touch", {"--check", "--replay", hostileName}, -1, "\\x1b[2J\\x1b]0;owned\\x07 "},
      // A C1 control (CSI) where the play file's command is.
      {"orvalis-ctl",
       {"play", write("p.txt",
                      "wait\nclo\xc2\x9b"
                      "5nse\n")},
       1,
       "\"clo\\xc2\\x9b5nse\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args[0]);
    const e2e::ToolResult r = e2e::Run(c.program, c.args, 10000);
    if (c.exitCode >= 0) {
      EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    } else {
      EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 3) << r.err;  // the check's verdict
    }
    const std::string all = r.out + r.err;
    EXPECT_NE(all.find(c.shows), std::string::npos) << all;
    for (char ch : all) {
      const auto u = static_cast<unsigned char>(ch);
      EXPECT_TRUE(ch == '\n' || (u >= 0x20 && u != 0x7f))
          << "a raw control " << int{u} << ": " << all;
    }
    if (c.exitCode == 1 || c.exitCode == 2) {
      EXPECT_EQ(r.err.rfind(std::string(c.program) + ": error: ", 0), 0u) << r.err;
      // One line, and a usage hint after a usage error.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.exitCode == 2 ? 2 : 1) << r.err;
    }
  }
}

}  // namespace
