// The files the tools read (orvalis-touch's scripts, recordings and descriptions,
// orvalis-ctl's play files) must be regular files of a sane size: a FIFO, a directory,
// /dev/zero and a file beyond the caps are refused at once with one line naming the
// file, never read without end nor waited on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace
