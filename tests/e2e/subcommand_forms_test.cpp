// orvalis-touch's subcommands and the older form with options in their place: on real
// recordings both print the same bytes, exit alike and write the same recording, so that
// scripts written for either keep working.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace {

using testing_support::RecordingPath;

// Two argument lists, without the program's name, that must lead to the same run.
struct Form {
  std::vector<std::string> subcommand;
  std::vector<std::string> older;
};

// Runs both forms; "@OUT" in an argument is the file a recording run writes.
void ExpectSameRun(const testing_support::TestDirs& dirs, const Form& form) {
  auto run = [&](std::vector<std::string> args, const std::string& file, std::string* written) {
    // args is a copy, so the form keeps its "@OUT" and each run can put in its own file.
    for (std::string& a : args)
      if (a == "@OUT") a = file;
    e2e::ToolResult r = e2e::Run("orvalis-touch", args);
    *written = testing_support::ReadFile(file);
    // The file's name is the one thing the runs may differ in.
    for (std::size_t at; (at = r.out.find(file)) != std::string::npos;)
      r.out.replace(at, file.size(), "@OUT");
    // Only stdout has the file's name replaced; stderr is compared as it was printed.
    return r;
  };
  std::string newFile, oldFile;
  // The forms of one test share dirs, so a file left by the form before would otherwise be read as
  // this one's result. A form without "@OUT" writes neither file, and both reads then find the
  // same nothing.
  std::remove((dirs.root() + "/new.rec").c_str());
  std::remove((dirs.root() + "/old.rec").c_str());
  const e2e::ToolResult a = run(form.subcommand, dirs.root() + "/new.rec", &newFile);
  const e2e::ToolResult b = run(form.older, dirs.root() + "/old.rec", &oldFile);
  // The exit codes are compared with each other, not with 0: a check that reports problems is fine
  // as long as both forms report them alike.
  EXPECT_EQ(a.exitCode, b.exitCode) << a.err << b.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(a.err, b.err);
  EXPECT_EQ(newFile, oldFile);
  // Looking at one run is enough, since the checks above hold the other to the same output.
  EXPECT_FALSE(a.out.empty() && a.err.empty()) << "a run that says nothing shows nothing";
}

class SubcommandFormsE2E : public ::testing::TestWithParam<const char*> {};

TEST_P(SubcommandFormsE2E, CheckDescribeAndRecordPrintWhatTheOlderFormPrinted) {
  testing_support::TestDirs dirs;
  const std::string base = GetParam();
  // The device is the part before the first dot, so "EP0430M09.2-finger-scroll-down" uses
  // "EP0430M09.desc". A device name must not hold a dot itself.
  const std::string device = base.substr(0, base.find('.'));
  const std::string events = RecordingPath(base + ".events");
  const std::string desc = RecordingPath(device + ".desc");
  const std::string yaml = RecordingPath(base + ".yml");
  for (const std::string& path : {events, desc, yaml})
    ASSERT_TRUE(testing_support::InputExists(path));
  // The subcommand's word becomes an option in the older form, and a bare path gets its option
  // back: a recording to check or describe goes after --replay, and the last argument of record
  // goes after --record.
  const Form forms[] = {
      {{"check", "--replay", events, "--desc", desc},
       {"--check", "--replay", events, "--desc", desc}},
      {{"check", yaml}, {"--check", "--replay", yaml}},
      {{"check", "--strict", "--skip", "report-gaps", yaml},
       {"--check", "--strict", "--skip", "report-gaps", "--replay", yaml}},
      {{"check", "--json", "-", "--min-rate", "100", "--replay", yaml},
       {"--check", "--json", "-", "--min-rate", "100", "--replay", yaml}},
      {{"check", "--record", "@OUT", "--replay", events, "--desc", desc},
       {"--check", "--record", "@OUT", "--replay", events, "--desc", desc}},
      {{"describe", yaml}, {"--describe", "--replay", yaml}},
      {{"describe", "--replay", events, "--desc", desc},
       {"--describe", "--replay", events, "--desc", desc}},
      {{"record", "--fast", "--replay", events, "--desc", desc, "@OUT"},
       {"--record", "@OUT", "--fast", "--replay", events, "--desc", desc}},
      {{"record", "--record-format", "yaml", "--fast", "--replay", yaml, "@OUT"},
       {"--record", "@OUT", "--record-format", "yaml", "--fast", "--replay", yaml}},
  };
  for (const Form& form : forms) {
    // Reads two arguments, so every form needs at least that many.
    SCOPED_TRACE(form.subcommand[0] + " " + form.subcommand[1]);
    ExpectSameRun(dirs, form);
  }
}

// feed into a running OrvalisView, named or by default.
TEST_P(SubcommandFormsE2E, FeedSendsWhatTheOlderFormSent) {
  testing_support::TestDirs dirs;
  e2e::Viewer viewer(dirs);
  ASSERT_TRUE(viewer.Started());
  const std::string yaml = RecordingPath(std::string(GetParam()) + ".yml");
  ASSERT_TRUE(testing_support::InputExists(yaml));
  // The older form of feed has no word of its own, just the options. Both runs go one after the
  // other into the same viewer, and what is compared is their output and exit code.
  ExpectSameRun(dirs, {{"feed", "--fast", "--replay", yaml}, {"--fast", "--replay", yaml}});
  EXPECT_EQ(viewer.Close(), 0);
}

// Each name must exist as .events and .yml, with a .desc for its device.
INSTANTIATE_TEST_SUITE_P(Recordings, SubcommandFormsE2E,
                         ::testing::Values("Atmel_maXTouch_Touchscreen.2-fingers-touch-release",
                                           "EP0430M09.2-finger-scroll-down",
                                           "N-Trig_MultiTouch.1-finger-drag-NW-SE",
                                           "ELAN_CANDO_Windows7.1-finger-drag-up-down"),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, and the recordings' names have dots and dashes. The index
                           // follows the order above: recording1 is the EP0430M09 one.
                           return std::string("recording") + std::to_string(info.index);
                         });

}  // namespace
