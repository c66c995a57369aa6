// The command-line manners the three programs share: --version, --help with the exit
// codes, --name=value, one form for error lines, and the exit codes themselves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "platform/kernel/kernel.h"
#include "platform/queue/message_queue.h"
#include "touch/touch_types.h"

namespace {

using e2e::Background;
using e2e::Ctl;
using e2e::ToolResult;
using ::testing::HasSubstr;
using testing_support::TestDirs;

// The tests that hold for all three programs loop over this list.
const char* const kPrograms[] = {"orvalisview", "orvalis-ctl", "orvalis-touch"};

// Every line a failing program writes on stderr is an error or warning line of its own
// form, or the hint that follows wrong usage.
void ExpectErrorForm(const std::string& program, const std::string& err) {
  // ASSERT ends only this helper, not the test that called it.
  ASSERT_FALSE(err.empty()) << program << " said nothing";
  const std::regex line("(" + program + ": (error|warning): [^\n]+|Try '" + program +
                        " --help'\\.)\n");
  std::size_t at = 0;
  while (at < err.size()) {
    // Cuts stderr into lines that keep their newline, because the pattern ends with one. Output
    // that stops in the middle of a line fails here instead of being matched in part.
    const std::size_t end = err.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "unfinished line: " << err.substr(at);
    const std::string one = err.substr(at, end + 1 - at);
    EXPECT_TRUE(std::regex_match(one, line)) << program << ": " << one;
    at = end + 1;
  }
  // The pattern alone would accept a warning or the hint as the first line; this demands that the
  // error comes first.
  EXPECT_THAT(err, ::testing::StartsWith(program + ": error: "));
}

TEST(CliMannersE2E, VersionAndHelpOfEveryProgram) {
  TestDirs dirs;
  for (const std::string program : kPrograms) {
    const ToolResult version = e2e::Run(program, {"--version"});
    EXPECT_EQ(version.exitCode, 0) << program;
    // regex_match covers the whole output, so nothing may stand before or after the one line with
    // its three numbers.
    EXPECT_TRUE(std::regex_match(version.out, std::regex(program + " [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
    EXPECT_EQ(version.err, "");

    const ToolResult help = e2e::Run(program, {"--help"});
    EXPECT_EQ(help.exitCode, 0) << program;
    EXPECT_THAT(help.out, HasSubstr("0 success, 1 failure")) << program;
    EXPECT_THAT(help.out, HasSubstr("2 wrong usage")) << program;
    EXPECT_THAT(help.out, HasSubstr("--name=value")) << program;
  }
  // Tested apart from the loop because the other programs are not held to this code.
  EXPECT_THAT(e2e::Run("orvalis-touch", {"--help"}).out, HasSubstr("130 interrupted"));
}

TEST(CliMannersE2E, LongOptionsTakeTheirValueAttachedOrNext) {
  TestDirs dirs;
  struct Case {
    const char* program;
    std::vector<std::string> args;
    int exitCode;
    const char* says;  // on stderr, when the exit code is not 0
  };
  // Most options come in two rows, once attached with "=" and once as the next argument, with the
  // same expected result. A switch must refuse an attached value. "Absent" with a timeout of 0 is
  // correct usage that fails at run time, hence 1 and not 2. The 705 is one past the largest size
  // allowed.
  const Case cases[] = {
      {"orvalisview", {"--print-settings", "--root=" + dirs.root(), "--dpi=120"}, 0, ""},
      {"orvalisview", {"--print-settings", "--root", dirs.root(), "--dpi", "120"}, 0, ""},
      {"orvalisview", {"--screen=800x", "--print-settings"}, 2, "--screen: bad size \"800x\""},
      {"orvalisview", {"--screen", "800x", "--print-settings"}, 2, "--screen: bad size \"800x\""},
      {"orvalisview", {"--print-settings", "--screen"}, 2, "--screen needs WxH"},
      {"orvalisview", {"--print-settings=yes"}, 2, "--print-settings takes no value"},
      {"orvalisview", {"--frobnicate=1"}, 2, "unknown option \"--frobnicate\""},
      {"orvalis-ctl", {"--class=Absent", "wait", "--timeout=0"}, 1, "class \"Absent\""},
      {"orvalis-ctl", {"--class", "Absent", "wait", "--timeout", "0"}, 1, "class \"Absent\""},
      {"orvalis-ctl", {"wait", "--timeout=soon"}, 2, "not \"soon\""},
      {"orvalis-ctl", {"wait", "--timeout"}, 2, "--timeout needs seconds"},
      {"orvalis-ctl", {"--class"}, 2, "--class needs a NAME"},
      {"orvalis-ctl",
       {"--class=Absent", "snapshot", "--client=1", "x.png"},
       2,
       "--client takes no value"},
      {"orvalis-touch", {"--wait-window=soon", "send", "x=1"}, 2, "\"soon\""},
      {"orvalis-touch", {"--wait-window", "soon", "send", "x=1"}, 2, "\"soon\""},
      {"orvalis-touch", {"send", "--bytes=705"}, 2, "0 to 704"},
      {"orvalis-touch", {"--evemu"}, 2, "--evemu needs a file"},
  };
  for (const Case& c : cases) {
    const ToolResult run = e2e::Run(c.program, c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.program << " " << c.args[0] << ": " << run.err;
    // Rows that succeed end here; their stderr is not examined.
    if (c.exitCode == 0) continue;
    EXPECT_THAT(run.err, HasSubstr(c.says)) << c.program;
    ExpectErrorForm(c.program, run.err);
  }
}

// SDL is loaded only when the SDL display opens: with a broken SDL library first on the
// search path, the version and the settings print, and the SDL display fails with one
// line naming the library.
TEST(CliMannersE2E, SdlIsLoadedOnlyForTheSdlDisplay) {
  TestDirs dirs;
  const std::string libs = dirs.root() + "/libs";
  ASSERT_EQ(mkdir(libs.c_str(), 0700), 0);
  // The loader looks in LD_LIBRARY_PATH before the system folders, so it meets this text file
  // first and cannot load it. Were the program linked to SDL directly, it would fail at its start
  // and even --version would not print.
  testing_support::WriteFile(libs + "/libSDL2-2.0.so.0", "not a library\n");
  const e2e::EnvChanges env = {"LD_LIBRARY_PATH=" + libs};
  EXPECT_EQ(e2e::Run("orvalisview", {"--version"}, 20000, env).exitCode, 0);
  const ToolResult settings =
      e2e::Run("orvalisview", {"--print-settings", "--root", dirs.root()}, 20000, env);
  EXPECT_EQ(settings.exitCode, 0) << settings.err;
  const ToolResult sdl =
      e2e::Run("orvalisview", {"--display", "sdl", "--root", dirs.root()}, 20000, env);
  EXPECT_EQ(sdl.exitCode, 1);
  ExpectErrorForm("orvalisview", sdl.err);
  // One line only: the failed load must not be followed by further complaints.
  EXPECT_EQ(e2e::Count(sdl.err, "\n"), 1u) << sdl.err;
  EXPECT_THAT(sdl.err, HasSubstr("libSDL2-2.0.so.0")) << sdl.err;
}

// The viewer proper is a module beside the orvalisview executable, or in ../lib/orvalisview/
// as installed: without it the version still prints and any other use fails with one
// line naming the module.
TEST(CliMannersE2E, TheViewerFindsItsModuleInstalledOrBesideIt) {
  // Goes through the states in order: the executable alone in bin, then with the module under lib.
  // The first half depends on lib not existing yet.
  TestDirs dirs;
  const std::string bin = dirs.root() + "/bin", lib = dirs.root() + "/lib";
  const std::string modules = lib + "/orvalisview";
  ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
  // The copy gets a folder of its own, where no module lies beside it.
  std::filesystem::copy_file(e2e::Binary("orvalisview"), bin + "/orvalisview");
  const std::string moved = bin + "/orvalisview";
  const std::vector<std::string> settings = {"--print-settings", "--root", dirs.root()};

  EXPECT_EQ(e2e::Run(moved, {"--version"}).exitCode, 0);
  const ToolResult alone = e2e::Run(moved, settings);
  EXPECT_EQ(alone.exitCode, 1);
  ExpectErrorForm("orvalisview", alone.err);
  EXPECT_EQ(e2e::Count(alone.err, "\n"), 1u) << alone.err;
  // The message names the place beside the executable, although the installed folder would have
  // done as well.
  EXPECT_THAT(alone.err, HasSubstr(bin + "/orvalisview-viewer.so")) << alone.err;

  ASSERT_EQ(mkdir(lib.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(modules.c_str(), 0700), 0);
  // A link is enough, as the module only has to be found under this path.
  ASSERT_EQ(symlink(e2e::Binary("orvalisview-viewer.so").c_str(),
                    (modules + "/orvalisview-viewer.so").c_str()),
            0);
  // The same command as before now succeeds; the BkColor line shows that the settings really came
  // out.
  const ToolResult installed = e2e::Run(moved, settings);
  EXPECT_EQ(installed.exitCode, 0) << installed.err;
  EXPECT_THAT(installed.out, HasSubstr("BkColor")) << installed.out;
}

TEST(CliMannersE2E, ASecondViewerRefusesBeforeItHasAScreenAndLeavesTheFirstAlone) {
  TestDirs dirs;
  Background first("orvalisview",
                   {"--display=headless", "--screen=800x480", "--root=" + dirs.root()},
                   dirs.root() + "/..");
  // The first viewer must be up before the second starts, or the two would race and either could
  // be the one refused.
  ASSERT_EQ(Ctl({"wait", "--timeout", "20"}).exitCode, 0) << first.Stderr();

  const std::string snapshot = dirs.root() + "/../second.png";
  const ToolResult second = e2e::Run(
      "orvalisview", {"--display", "headless", "--root", dirs.root(), "--snapshot", snapshot});
  EXPECT_EQ(second.exitCode, 1);
  // The message carries the process id of the viewer that is running, so the user can find it.
  EXPECT_EQ(second.err, "orvalisview: error: cannot start: another OrvalisView (process " +
                            std::to_string(first.pid()) + ") already runs\n");
  // A snapshot needs a screen to be taken from, so a missing file shows that the refusal came
  // earlier.
  EXPECT_NE(access(snapshot.c_str(), F_OK), 0) << "the second one made a screen";

  // The first still serves its class and its queue.
  EXPECT_EQ(Ctl({"text", "102"}).exitCode, 0);
  EXPECT_EQ(e2e::Run("orvalis-touch", {"send", "x=4,y=4,id=1,flags=DN"}).exitCode, 0);
  EXPECT_EQ(Ctl({"close"}).exitCode, 0);
  EXPECT_EQ(first.Wait(), 0) << first.Stderr();
  EXPECT_EQ(first.Stderr().find("orvalisview: error"), std::string::npos) << first.Stderr();
}

// The platform's complaints reach the terminal as the program's own warnings.
TEST(CliMannersE2E, ARegistryFolderOpenToOthersIsAWarningOfTheProgram) {
  TestDirs dirs;
  const std::string folder = dirs.root() + "/registry";
  std::filesystem::create_directories(folder);
  // Set explicitly after the folder is made, because the umask would take the write bits for
  // others away at creation.
  std::filesystem::permissions(folder, std::filesystem::perms(0777),
                               std::filesystem::perm_options::replace);
  const std::string warning =
      "warning: the registry folder " + folder + " is open to other users\n";
  e2e::Viewer viewer(dirs);
  ASSERT_TRUE(viewer.Started()) << viewer.process().Stderr();
  EXPECT_EQ(viewer.Close(), 0);
  // Compared in full: one warning and nothing else, and the viewer still runs and closes normally.
  EXPECT_EQ(viewer.process().Stderr(), "orvalisview: " + warning);

  // With a settings file in the open folder, --check --root refuses to read it instead of only
  // warning.
  testing_support::WriteFile(folder + "/HKLM.reg", "");  // there, but not to be trusted
  const std::string script = dirs.root() + "/../one.script";
  testing_support::WriteFile(script, "frame x=40,y=80,id=3,flags=DN,mask=4,cx=40,cy=40\n");
  const ToolResult check =
      e2e::Run("orvalis-touch", {"--check", "--script", script, "--root", dirs.root()});
  EXPECT_EQ(check.exitCode, 1);
  // The platform's warning comes first and explains the error after it; both carry the program's
  // name.
  EXPECT_THAT(check.err, ::testing::StartsWith("orvalis-touch: " + warning +
                                               "orvalis-touch: error: " + folder +
                                               "/HKLM.reg: cannot read the settings: "));
}

TEST(CliMannersE2E, MessagesNobodyReadsEndWithExitOne) {
  TestDirs dirs;
  // No viewer and no other reader was started, so the one message sent stays unread.
  const ToolResult sent = e2e::Run("orvalis-touch", {"send", "x=1,id=1,flags=DN"});
  EXPECT_EQ(sent.exitCode, 1);
  EXPECT_EQ(sent.err,
            "orvalis-touch: error: 1 of 1 messages were not read: is OrvalisView running?\n");
}

TEST(CliMannersE2E, SigintLiftsTheContactsDownThenExits130) {
  TestDirs dirs;
  const plat::QueueOptions reader = {20, 0, 20, 704, 1};
  // The test stands in for the viewer by opening the reading end, and does so before the program
  // starts so that its messages have a reader.
  const plat::Handle queue = plat::CreateMsgQueue(u"TouchInput", &reader);
  ASSERT_NE(queue, plat::kNoHandle);
  const std::string script = dirs.root() + "/../hold.script";
  // The delay is in milliseconds, so the script's own lift would come after 600 seconds. A lift
  // that arrives during the test can only be the one sent on the interrupt.
  testing_support::WriteFile(script,
                             // Sized, so that the driver checks have nothing to say.
                             "frame x=40,y=80,id=3,flags=DN,mask=4,cx=40,cy=40\n"
                             "+600000 frame x=40,y=80,id=3,flags=UP,mask=4,cx=40,cy=40\n");
  Background touch("orvalis-touch", {"--script=" + script}, dirs.root() + "/..");

  // Reads one message and returns false if none came in time. The bytes are copied into a
  // TouchPoint because the buffer has no alignment fit for one.
  auto next = [&](TouchPoint* point, std::uint32_t timeoutMs) {
    unsigned char message[704];
    std::uint32_t bytes = 0, flags = 0;
    if (!plat::ReadMsgQueue(queue, message, sizeof message, &bytes, timeoutMs, &flags))
      return false;
    EXPECT_EQ(bytes, sizeof(TouchPoint));
    std::memcpy(point, message, sizeof(TouchPoint));
    return true;
  };
  TouchPoint point{};
  // The contact must be down before the signal is sent; without it there would be nothing to lift.
  ASSERT_TRUE(next(&point, 20000)) << touch.Stderr();
  EXPECT_EQ(point.dwFlags, kTouchFlagDown);

  touch.Signal(SIGINT);
  EXPECT_EQ(touch.Wait(), 130) << touch.Stderr();
  // The program has already ended, so its lift must be in the queue by now and no waiting is
  // needed.
  ASSERT_TRUE(next(&point, 0)) << "no lift was sent";
  // The lift must name the contact that went down, or the reader would keep id 3 pressed.
  EXPECT_EQ(point.dwID, 3u);
  EXPECT_EQ(point.dwFlags, kTouchFlagUp);
  // One contact was down, so one lift is all that may follow.
  EXPECT_FALSE(next(&point, 0));
  EXPECT_EQ(touch.Stderr(), "");
  plat::CloseHandle(queue);
}

}  // namespace
