// The files the programs write on request, through the real binaries: a symbolic link
// that someone planted at the target is replaced, never written through; a run that
// fails leaves the old target; a recording killed with -9 leaves FILE.partial, which
// replays with every event the device sent before the kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/emulated_device_support.h"
#include "support/recording_sink.h"
#include "tools/touch/evemu_replay.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RecordingPath;
using testing_support::TestDirs;
using testing_support::WriteFile;

// The bytes of the file that the planted links point to. The link tests compare that file with
// this text after each run, so a write that went through a link shows up as a difference.
const char kPrecious[] = "another user's file\n";

// The bare file names in a folder, sorted because directory_iterator gives them in no fixed order
// and callers compare whole lists.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The messages a replay of the recording gives; empty when it does not replay.
std::vector<std::string> Messages(const std::string& events, const std::string& desc) {
  testing_support::RecordingSink sink;
  std::string error;
  // A failed replay drops both the error text and the messages gathered so far. Two failed replays
  // would therefore compare equal, so a caller first asserts that its reference list is not empty.
  if (!touchtool::ReplayEvemuFile(events, desc, {}, &sink, &error)) return {};
  return sink.messages;
}

// Each case gets its own folder with a link named "out" that points at the victim file, runs one
// writer on that link, then checks the victim, the type of "out", its first bytes and the folder's
// contents.
TEST(OutputFilesE2E, NoWriterFollowsALinkPlantedAtItsTarget) {
  const std::string events = RecordingPath("EP0430M09.2-finger-scroll-down.events");
  const std::string desc = RecordingPath("EP0430M09.desc");
  ASSERT_TRUE(testing_support::InputExists(events));
  struct Case {
    const char* what;
    // Writes `target`; false with what went wrong.
    std::function<bool(const TestDirs&, const std::string& target, std::string* said)> run;
    // An empty string accepts any content, because a search for it at position 0 succeeds.
    const char* starts;  // the first bytes of what is written
  };
  auto tool = [&](std::vector<std::string> args) {
    // The arguments are captured by value because the returned function runs later, in the loop
    // over the cases, after this call has ended.
    return [args](const TestDirs&, const std::string& target, std::string* said) {
      std::vector<std::string> a = args;
      for (std::string& arg : a) {
        // The target's path exists only once a case has made its TestDirs, so the table holds the
        // word TARGET. Only an argument that equals it entirely is replaced.
        if (arg == "TARGET") arg = target;
      }
      const e2e::ToolResult r = e2e::Run("orvalis-touch", a);
      *said = r.err;
      return r.exitCode == 0 || r.exitCode == 3;  // 3: a check failed, the JSON is there
    };
  };
  // With an empty ctl the viewer itself writes the file, named through TARGET in its own
  // arguments. Otherwise the viewer runs without it and a separate orvalis-ctl command asks for
  // the file.
  auto viewer = [](std::vector<std::string> extra, std::vector<std::string> ctl) {
    return [extra, ctl](const TestDirs& dirs, const std::string& target, std::string* said) {
      std::vector<std::string> args = extra;
      for (std::string& arg : args) {
        if (arg == "TARGET") arg = target;
      }
      e2e::Viewer v(dirs, args);
      if (!v.Started()) {
        *said = v.process().Stderr();
        return false;
      }
      bool ok = true;
      if (!ctl.empty()) {
        std::vector<std::string> c = ctl;
        // The target goes last: {"snapshot", "--client"} becomes snapshot --client <target>.
        c.push_back(target);
        const e2e::ToolResult r = e2e::Ctl(c);
        *said = r.err;
        ok = r.exitCode == 0;
      }
      // The viewer is closed even when the command failed, and before the caller looks at the
      // file, so what it writes up to its exit is included.
      const int code = v.Close();
      // Where a command ran, its error text is kept and not replaced by the viewer's.
      if (ctl.empty()) *said = v.process().Stderr();
      return ok && code == 0;
    };
  };
  const Case cases[] = {
      {"--record evemu", tool({"--replay", events, "--desc", desc, "--fast", "--record", "TARGET"}),
       "# EVEMU"},
      {"--record yaml",
       tool({"--replay", events, "--desc", desc, "--fast", "--record", "TARGET", "--record-format",
             "yaml"}),
       "# libinput record"},
      {"--check --json", tool({"--check", "--json", "TARGET", "--replay", events, "--desc", desc}),
       "{"},
      {"guide --json",
       tool({"guide", "--replay", RecordingPath("EP0430M09.2-fingers-touch-release.yml"),
             "--size-mm", "300x200", "--json", "TARGET"}),
       "{"},
      {"orvalisview --snapshot", viewer({"--snapshot", "TARGET"}, {}), "\x89PNG"},
      {"orvalis-ctl snapshot", viewer({}, {"snapshot"}), "\x89PNG"},
      {"orvalis-ctl snapshot --client", viewer({}, {"snapshot", "--client"}), "\x89PNG"},
      {"orvalisview --latency-log", viewer({"--live-contacts", "--latency-log", "TARGET"}, {}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDirs dirs;
    // The victim lies outside the shared folder, so the listing of that folder holds only the
    // target and whatever the writer leaves beside it.
    const std::string shared = dirs.root() + "/shared", victim = dirs.root() + "/victim";
    fs::create_directories(shared);
    WriteFile(victim, kPrecious);
    ::chmod(victim.c_str(), 0600);
    const std::string target = shared + "/out";
    ASSERT_EQ(::symlink(victim.c_str(), target.c_str()), 0);

    std::string said;
    EXPECT_TRUE(c.run(dirs, target, &said)) << said;
    EXPECT_EQ(ReadFile(victim), kPrecious);
    EXPECT_FALSE(fs::is_symlink(target));
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(ReadFile(target).rfind(c.starts, 0), 0u) << ReadFile(target).substr(0, 40);
    // A temporary file left behind would appear here as a second name.
    EXPECT_EQ(Names(shared), std::vector<std::string>{"out"});
  }
}

// The two commands that write a report folder, each without the folder at its end.
std::vector<std::vector<std::string>> ReportRuns(const std::string& events) {
  // Each list ends with --report, so the caller must append the folder as that option's value.
  return {{"--check", "--replay", events, "--report"},
          {"guide", "--replay", events, "--size-mm", "300x200", "--report"}};
}

TEST(OutputFilesE2E, AReportWritesAroundLinksPlantedInItsFolder) {
  const std::string events = RecordingPath("EP0430M09.2-fingers-touch-release.yml");
  ASSERT_TRUE(testing_support::InputExists(events));
  for (const std::vector<std::string>& run : ReportRuns(events)) {
    SCOPED_TRACE(run[0]);
    TestDirs dirs;
    const std::string report = dirs.root() + "/report", victim = dirs.root() + "/victim";
    fs::create_directories(report);
    WriteFile(victim, kPrecious);
    // All three links lead to the same victim, so one comparison of its content covers every name.
    const char* planted[] = {"report.html", "report.json", "session.yml"};
    for (const char* name : planted)
      ASSERT_EQ(::symlink(victim.c_str(), (report + "/" + name).c_str()), 0);
    std::vector<std::string> args = run;
    args.push_back(report);
    const e2e::ToolResult r = e2e::Run("orvalis-touch", args);
    EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 3) << r.err;
    EXPECT_EQ(ReadFile(victim), kPrecious);
    for (const char* name : planted) {
      // symlink_status looks at the entry itself. A plain is_regular_file on the path would follow
      // a link left in place to the victim and pass.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(report + "/" + name))) << name;
    }
  }
}

// The report folder itself: a link there is refused (the folder it points to gets
// nothing), and a missing one is made with the umask's mode.
TEST(OutputFilesE2E, AReportFolderIsNeverALinkAndIsMadeWithTheUmask) {
  const std::string events = RecordingPath("EP0430M09.2-fingers-touch-release.yml");
  ASSERT_TRUE(testing_support::InputExists(events));
  for (const std::vector<std::string>& run : ReportRuns(events)) {
    SCOPED_TRACE(run[0]);
    TestDirs dirs;
    const std::string elsewhere = dirs.root() + "/elsewhere", link = dirs.root() + "/report";
    fs::create_directories(elsewhere);
    ASSERT_EQ(::symlink(elsewhere.c_str(), link.c_str()), 0);
    // The trailing slash is a case of its own: path lookup then resolves the link, and even lstat
    // would report the folder behind it.
    for (const std::string& given : {link, link + "/"}) {
      std::vector<std::string> args = run;
      args.push_back(given);
      const e2e::ToolResult r = e2e::Run("orvalis-touch", args);
      EXPECT_EQ(r.exitCode, 1) << r.err;
      EXPECT_NE(r.err.find(given + ": a symbolic link, not followed"), std::string::npos) << r.err;
      EXPECT_TRUE(Names(elsewhere).empty());
    }

    // The parent "new" is missing too, so two levels have to be made.
    const std::string made = dirs.root() + "/new/report";
    std::vector<std::string> args = run;
    args.push_back(made);
    // The child process inherits the umask. It belongs to the whole test process, so it is put
    // back straight after the run.
    const mode_t old = ::umask(027);
    const e2e::ToolResult r = e2e::Run("orvalis-touch", args);
    ::umask(old);
    EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 3) << r.err;
    struct stat st;
    ASSERT_EQ(::lstat(made.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // 0777 without the bits of 027 is 0750.
    EXPECT_EQ(st.st_mode & 0777, 0750u);
    EXPECT_TRUE(fs::is_regular_file(made + "/report.html"));
  }
}

TEST(OutputFilesE2E, ARecordingWhoseSourceFailsLeavesTheOldTarget) {
  TestDirs dirs;
  const std::string events = RecordingPath("EP0430M09.2-finger-scroll-down.events");
  const std::string desc = RecordingPath("EP0430M09.desc");
  ASSERT_TRUE(testing_support::InputExists(events));
  // The recording breaks after its first half.
  std::string text = ReadFile(events);
  // The cut falls just after a line's end: in a text of 100 bytes with the next newline at 57,
  // half is 58. With no newline found, npos + 1 wraps to 0 and the first half is empty, which the
  // assertion on the messages below catches.
  std::size_t half = text.find('\n', text.size() / 2) + 1;
  const std::string broken = dirs.root() + "/broken.events";
  // Good events follow the bad line, so a reader that skipped it and went on would give more
  // messages than the first half does.
  WriteFile(broken, text.substr(0, half) + "E: not an event\n" + text.substr(half));
  const std::string target = dirs.root() + "/out.evemu";
  WriteFile(target, "the last good recording\n");

  const e2e::ToolResult r =
      e2e::Run("orvalis-touch", {"--replay", broken, "--desc", desc, "--fast", "--record", target});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_EQ(ReadFile(target), "the last good recording\n");
  EXPECT_NE(r.err.find("kept in " + target + ".partial"), std::string::npos) << r.err;
  // The first newline is also the last character, so the message is a single line.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  // What was read before the fault replays.
  WriteFile(dirs.root() + "/first-half.events", text.substr(0, half));
  const std::vector<std::string> before = Messages(dirs.root() + "/first-half.events", desc);
  ASSERT_FALSE(before.empty());
  // No description is passed: the partial file has to replay on its own.
  EXPECT_EQ(Messages(target + ".partial", ""), before);
}

// A device that sends its touches and then nothing, as a screen no one touches: the
// recording reaches FILE.partial while the device is idle, and a kill -9 keeps it.
TEST(OutputFilesE2E, ARecordKilledDuringAnIdleDeviceLeavesAPartialFileThatReplays) {
  const std::string events = RecordingPath("EP0430M09.2-finger-scroll-down.events");
  const std::string desc = RecordingPath("EP0430M09.desc");
  ASSERT_TRUE(testing_support::InputExists(events));
  // The reference for both formats: what the source recording gives when replayed directly.
  const std::vector<std::string> sent = Messages(events, desc);
  ASSERT_FALSE(sent.empty());
  for (const char* format : {"evemu", "yaml"}) {
    SCOPED_TRACE(format);
    TestDirs dirs;
    const std::string record = dirs.root() + "/held", done = dirs.root() + "/all-read";
    e2e::Background tool(
        e2e::Binary("orvalis-touch"),
        {"--record", record, "--record-format", format, "--device", e2e::kEmulatedNode},
        dirs.root(),
        e2e::EmulatedDevice(events, desc,
                            {{"ORV_EVDEV_KEEP_OPEN", "1"}, {"ORV_EVDEV_DONE_FILE", done}}));
    // Every event has been read once the done file is there; they reach the file within
    // the idle flush's time after that.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::string> inPartial;
    while (std::chrono::steady_clock::now() < deadline) {
      if (access(done.c_str(), F_OK) == 0) {
        // A read that catches the file unfit to replay gives an empty list, and the loop simply
        // tries again.
        inPartial = Messages(record + ".partial", "");
        // This only ends the waiting; the exact comparison comes after the kill. If the deadline
        // passes first, that comparison reports what is lacking.
        if (inPartial.size() >= sent.size()) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // SIGKILL cannot be caught, so the program gets no chance to flush or rename anything on its
    // way out.
    tool.Signal(SIGKILL);
    EXPECT_EQ(tool.Wait(), 128 + SIGKILL) << tool.Stderr();
    // The requested name must not appear, since the recording never finished.
    EXPECT_FALSE(fs::exists(record));
    EXPECT_EQ(Messages(record + ".partial", ""), sent);
  }
}

}  // namespace
