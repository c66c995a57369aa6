/*
 * Checks how the settings are loaded from the registry file, completed with defaults, adjusted for
 * the running program and printed. Most tests write a registry file, call Load() and then compare
 * both the values in memory and the text left in the file, because the two may differ on purpose.
 * The expected texts are two tables in the same order, one of file lines and one of printed lines,
 * and the tests refer to entries by their index. Other tests make registry calls fail, or kill a
 * child process in the middle of its writes, and check what remains.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/fault.h"
#include "platform/base/metrics.h"
#include "platform/registry/hive_document.h"
#include "platform/registry/registry.h"
#include "render/wallpaper.h"
#include "settings/print_settings.h"
#include "support/kill_rounds.h"
#include "support/test_env.h"

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

constexpr const char* kKeyPath = "HKEY_LOCAL_MACHINE\\Software\\Kestrin\\Quillmere";
const std::string kComment =
    "; written by OrvalisView: edit freely, the program reads it at start\n";
// The comment and the header are compared byte for byte, so a change to what the program writes at
// the top of the file has to be made here too.
const std::string kHeader = std::string("[") + kKeyPath + "]\n";

// The 49 lines a first run on an 800x480 screen writes, in table order.
const char* const kFirstRunValues[] = {
    "\"DisplayMode\"=dword:00000002",
    "\"ShowTrailing\"=dword:00000001",
    "\"ShowData\"=dword:00000001",
    "\"ShowContact\"=dword:00000000",
    "\"RawOffsetX\"=dword:00000000",
    "\"RawOffsetY\"=dword:fffffff1",
    "\"GestureOffsetX\"=dword:00000000",
    "\"GestureOffsetY\"=dword:fffffff6",
    "\"ButtonX\"=dword:00000028",
    "\"ButtonY\"=dword:00000190",
    "\"GestInfoPan_X\"=dword:00000014",
    "\"GestInfoPan_Y\"=dword:00000078",
    "\"GestInfoScroll_X\"=dword:00000014",
    "\"GestInfoScroll_Y\"=dword:000000b4",
    "\"GestInfoSelect_X\"=dword:00000014",
    "\"GestInfoSelect_Y\"=dword:000000f0",
    "\"GestInfoDblSelect_X\"=dword:00000014",
    "\"GestInfoDblSelect_Y\"=dword:0000012c",
    "\"GestInfoHold_X\"=dword:00000014",
    "\"GestInfoHold_Y\"=dword:00000168",
    "\"GestInfoBkColor\"=dword:00999999",
    "\"GestInfoBkColor_2\"=dword:00e6e6e6",
    "\"GestInfoDisTxtColor\"=dword:00e6e6e6",
    "\"WindowX\"=dword:00000014",
    "\"WindowY\"=dword:00000186",
    "\"BkMode\"=dword:00000001",
    "\"BkColor\"=dword:00ffffff",
    "\"DMColor\"=dword:00999999",
    "\"PANColor\"=dword:000000ff",
    "\"SCROLLColor\"=dword:0000ff00",
    "\"SELECTColor\"=dword:00ff00ff",
    "\"DSELECTColor\"=dword:0000ffff",
    "\"HOLDColor\"=dword:00ffff00",
    "\"ShowDM\"=dword:00000000",
    "\"ShowPAN\"=dword:00000001",
    "\"ShowSCROLL\"=dword:00000001",
    "\"ShowSELECT\"=dword:00000001",
    "\"ShowDSELECT\"=dword:00000001",
    "\"ShowHOLD\"=dword:00000001",
    "\"ShowGestureIcons\"=dword:00000001",
    "\"ShowStatistics\"=dword:00000001",
    "\"ShowInitialWarning\"=dword:00000001",
    "\"ShowIDWarning\"=dword:00000000",
    "\"ShowContactsWarning\"=dword:00000000",
    "\"ContactsMin\"=dword:0000000c",
    "\"ContactsMax\"=dword:00000050",
    "\"MacroMode\"=dword:00005187",
    "\"FileName\"=\"\"",
    "\"BkImage\"=\"\"",
};
constexpr std::size_t kValueCount = sizeof kFirstRunValues / sizeof kFirstRunValues[0];

// The file as it stands after the first `values` writes: 0 gives just the comment and the key
// header, the default gives the complete file. The kill test compares against each of these
// prefixes.
std::string FirstRunFile(std::size_t values = kValueCount) {
  std::string text = kComment + kHeader;
  for (std::size_t i = 0; i < values; ++i) text += std::string(kFirstRunValues[i]) + "\n";
  return text;
}

class SettingsStore : public ::testing::Test {
 protected:
  // Some defaults depend on the screen height, such as ButtonY 400 and WindowY 390 at 480 pixels,
  // so the size must be set before any load.
  void SetUp() override { plat::SetScreenSize(800, 480); }
  void TearDown() override {
    // An armed fault would otherwise stay on for the next test.
    plat::FaultReset();
    ReleaseWallpaper(wallpaper);
  }
  std::string File() const { return ReadFile(dirs_.RegistryFile()); }
  // The order matters: the wallpaper step works on the BkMode and BkImage that the first step has
  // just read, and sets BkMode to 0 in memory when the picture cannot be shown.
  void Load() {
    LoadSettings(settings, screen, companion);
    LoadSelectedWallpaper(settings, wallpaper);
  }
  testing_support::TestDirs dirs_;
  ViewerSettings settings;
  Screen screen;
  WallpaperRecord wallpaper{};
  bool companion = false;
};

// The second load must not touch the file at all. A rewrite through a rename would give a new
// inode, and a write in place would change the modification time, so both are compared.
TEST_F(SettingsStore, FirstRunWritesEveryDefaultAndASecondRunNothing) {
  Load();
  EXPECT_EQ(File(), FirstRunFile());
  EXPECT_EQ(screen.width, 800);
  EXPECT_EQ(screen.height, 480);
  EXPECT_EQ(screen.rect.right, 800);
  EXPECT_EQ(screen.rect.bottom, 480);
  EXPECT_EQ(settings.ButtonY, 400);
  EXPECT_EQ(settings.GestInfoPan_Y, 120);
  EXPECT_EQ(settings.GestInfoHold_Y, 360);
  EXPECT_EQ(settings.WindowY, 390);
  // Stored as the 32-bit pattern fffffff1 and read back as a signed number.
  EXPECT_EQ(settings.RawOffsetY, -15);
  EXPECT_EQ(settings.MacroMode, 20871);
  EXPECT_EQ(settings.BkMode, 0) << "no wallpaper file: the rule turns it off in memory";
  ASSERT_NE(settings.FileName, nullptr);
  EXPECT_EQ(std::u16string(settings.FileName), u"");

  struct stat before, after;
  ASSERT_EQ(stat(dirs_.RegistryFile().c_str(), &before), 0);
  Load();
  ASSERT_EQ(stat(dirs_.RegistryFile().c_str(), &after), 0);
  EXPECT_EQ(File(), FirstRunFile());
  EXPECT_EQ(before.st_ino, after.st_ino) << "a complete key is not rewritten";
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

// A value of the wrong type or size is replaced by its default, in memory and in the file. The
// start's own rules, such as companion mode and a missing wallpaper, change the memory alone and
// leave the stored line as it was. So a row's expected members and its fileHas lines can disagree.
TEST_F(SettingsStore, StoredValuesAndTheStartRules) {
  // 259 characters and the terminator make 260 units, the most that is accepted. One character
  // more and the text is dropped as a whole, not cut short.
  const std::string name259(259, 'n');
  const std::string name260(260, 'n');
  struct Case {
    const char* what;
    std::uint32_t companion;
    std::vector<std::string> stored;  // lines under the key before the run
    std::int32_t displayMode, showContact, bkMode;
    std::u16string fileName, bkImage;
    std::vector<std::string> fileHas;  // lines the file holds afterwards
  };
  // The hex rows spell out UTF-16 text, low byte first: 25,00,41,00,25,00,00,00 is %A% with its
  // terminator. 41,00,00 has an odd byte count and 41,00 is an A without a terminator, and both
  // are replaced by an empty string. A value of zero bytes also reads as empty but is left in the
  // file.
  const Case cases[] = {
      {"number stored as text",
       0,
       {"\"DisplayMode\"=\"3\""},
       2,
       0,
       0,
       u"",
       u"",
       {"\"DisplayMode\"=dword:00000002"}},
      {"an unknown mode is used as stored",
       0,
       {"\"DisplayMode\"=dword:00000007"},
       7,
       0,
       0,
       u"",
       u"",
       {"\"DisplayMode\"=dword:00000007"}},
      {"number with eight bytes",
       0,
       {"\"DisplayMode\"=hex(4):05,00,00,00,00,00,00,00"},
       2,
       0,
       0,
       u"",
       u"",
       {"\"DisplayMode\"=dword:00000002"}},
      {"raw modes need the companion",
       0,
       {"\"DisplayMode\"=dword:00000003", "\"ShowContact\"=dword:00000001"},
       2,
       0,
       0,
       u"",
       u"",
       {"\"DisplayMode\"=dword:00000003", "\"ShowContact\"=dword:00000001"}},
      {"companion keeps them",
       1,
       {"\"DisplayMode\"=dword:00000003", "\"ShowContact\"=dword:00000001"},
       3,
       1,
       0,
       u"",
       u"",
       {"\"DisplayMode\"=dword:00000003"}},
      {"companion keeps mode 1", 1, {"\"DisplayMode\"=dword:00000001"}, 1, 0, 0, u"", u"", {}},
      {"259 characters fit",
       0,
       {"\"FileName\"=\"" + name259 + "\""},
       2,
       0,
       0,
       std::u16string(259, u'n'),
       u"",
       {"\"FileName\"=\"" + name259 + "\""}},
      {"260 characters do not",
       0,
       {"\"FileName\"=\"" + name260 + "\""},
       2,
       0,
       0,
       u"",
       u"",
       {"\"FileName\"=\"\""}},
      {"expandable text is not expanded",
       0,
       {"\"BkMode\"=dword:00000002", "\"BkImage\"=hex(2):25,00,41,00,25,00,00,00"},
       2,
       0,
       2,
       u"",
       u"%A%",
       {"\"BkImage\"=hex(2):25,00,41,00,25,00,00,00"}},
      {"zero bytes read as empty and stay",
       0,
       {"\"FileName\"=hex(1):"},
       2,
       0,
       0,
       u"",
       u"",
       {"\"FileName\"=hex(1):"}},
      {"odd byte count",
       0,
       {"\"FileName\"=hex(1):41,00,00"},
       2,
       0,
       0,
       u"",
       u"",
       {"\"FileName\"=\"\""}},
      {"no terminator", 0, {"\"FileName\"=hex(1):41,00"}, 2, 0, 0, u"", u"", {"\"FileName\"=\"\""}},
      {"text stored as a number",
       0,
       {"\"FileName\"=dword:00000001"},
       2,
       0,
       0,
       u"",
       u"",
       {"\"FileName\"=\"\""}},
      {"wallpaper missing: plain background in memory only",
       0,
       {"\"BkMode\"=dword:00000001", "\"BkImage\"=\"x.bmp\""},
       2,
       0,
       0,
       u"",
       u"",
       {"\"BkMode\"=dword:00000001", "\"BkImage\"=\"x.bmp\""}},
      {"no background",
       0,
       {"\"BkMode\"=dword:00000002", "\"BkImage\"=\"x.bmp\""},
       2,
       0,
       2,
       u"",
       u"x.bmp",
       {"\"BkMode\"=dword:00000002"}},
  };
  for (const Case& c : cases) {
    // Each case gets a registry of its own, which Load() then uses in place of the fixture's.
    testing_support::TestDirs dirs;
    std::string text = kHeader;
    for (const std::string& line : c.stored) text += line + "\n";
    WriteFile(dirs.RegistryFile(), text);
    companion = c.companion;
    Load();
    EXPECT_EQ(settings.DisplayMode, c.displayMode) << c.what;
    EXPECT_EQ(settings.ShowContact, c.showContact) << c.what;
    EXPECT_EQ(settings.BkMode, c.bkMode) << c.what;
    EXPECT_EQ(std::u16string(settings.FileName), c.fileName) << c.what;
    EXPECT_EQ(std::u16string(settings.BkImage), c.bkImage) << c.what;
    std::string file = ReadFile(dirs.RegistryFile());
    // The newlines on both sides make the search match whole lines, so dword:00000002 cannot be
    // found inside a longer line.
    for (const std::string& line : c.fileHas)
      EXPECT_NE(file.find("\n" + line + "\n"), std::string::npos) << c.what << ": " << line << "\n"
                                                                  << file;
    std::vector<std::uint32_t> bad;
    // What Load() leaves behind must parse without a bad line. Counting exactly 49 values shows
    // both that missing ones were added and that replaced ones did not end up in the file twice.
    plat::hive::Document doc = plat::hive::Parse(file, &bad);
    EXPECT_TRUE(bad.empty()) << c.what;
    std::size_t values = 0;
    for (const auto& e : doc.entries) values += e.kind == plat::hive::Entry::Kind::kValue;
    EXPECT_EQ(values, kValueCount) << c.what << ": the key ends complete";
  }
}

TEST_F(SettingsStore, DamagedFileLoadsAndKeepsEveryGoodValue) {
  // One sample of each kind of damage: a value before any key, a line that is no value, a
  // duplicate, text that is not valid UTF-8, a value the program does not know, and a last line
  // cut off without a newline.
  const std::string damaged = "\"Orphan\"=dword:00000009\n" + kHeader +
                              "garbage line\n"
                              "\"DisplayMode\"=dword:00000005\n"
                              "\"DisplayMode\"=dword:00000004\n"
                              "\"ShowData\"=\"\xff\xfe\"\n"
                              "\"ButtonX\"=dword:00000007\n"
                              "\"Custom\"=hex:01,02\n"
                              "\"WindowX\"=dwo";
  WriteFile(dirs_.RegistryFile(), damaged);
  Load();
  EXPECT_EQ(settings.DisplayMode, 5) << "the first of two duplicates is read";
  EXPECT_EQ(settings.ButtonX, 7);
  // The unreadable ShowData and WindowX lines count as missing, so the defaults 1 and 20 are used
  // and written as new lines beside the damaged ones.
  EXPECT_EQ(settings.ShowData, 1);
  EXPECT_EQ(settings.WindowX, 20);
  std::string file = File();
  // The cut-off WindowX line is expected with a newline after it. Without that newline the next
  // line written would run into it.
  for (const char* kept :
       {"\"Orphan\"=dword:00000009\n", "garbage line\n", "\"DisplayMode\"=dword:00000005\n",
        "\"DisplayMode\"=dword:00000004\n", "\"ShowData\"=\"\xff\xfe\"\n",
        "\"ButtonX\"=dword:00000007\n", "\"Custom\"=hex:01,02\n", "\"WindowX\"=dwo\n",
        "\"ShowData\"=dword:00000001\n", "\"WindowX\"=dword:00000014\n"})
    EXPECT_NE(file.find(kept), std::string::npos) << kept;
}

// When the key cannot be opened, the load still fills in the defaults but writes nothing, so no
// registry file appears. The strings are empty but not null, and code that reads them can rely on
// that.
TEST_F(SettingsStore, WithoutTheKeyEveryDefaultAndNoFile) {
  plat::FaultArm(plat::FaultOp::kRegistryOpen);
  Load();
  EXPECT_EQ(settings.DisplayMode, 2);
  EXPECT_EQ(settings.GestInfoDblSelect_Y, 300);
  EXPECT_EQ(settings.ContactsMax, 80u);
  ASSERT_NE(settings.BkImage, nullptr);
  EXPECT_EQ(settings.BkImage[0], 0);
  struct stat st;
  EXPECT_NE(stat(dirs_.RegistryFile().c_str(), &st), 0);
}

// The fault stays armed for the whole load, so none of the 49 values is written, while the key
// header, which is a separate write, does reach the file.
TEST_F(SettingsStore, FailedWriteBacksAreIgnored) {
  plat::FaultArm(plat::FaultOp::kRegistrySet);
  Load();
  EXPECT_EQ(settings.ButtonY, 400);
  EXPECT_EQ(File(), kComment + kHeader) << "the key exists, no value reached it";
}

// What --print-settings shows after a first run on an 800x480 screen, in table order:
// units where a value has one, colours also as their colour reference, and where the
// value in effect is not the file's, what the file holds and why.
const char* const kPrintedFirstRun[] = {
    "DisplayMode = 2",
    "ShowTrailing = 1",
    "ShowData = 1",
    "ShowContact = 0",
    "RawOffsetX = 0 pixels",
    "RawOffsetY = -15 pixels",
    "GestureOffsetX = 0 pixels",
    "GestureOffsetY = -10 pixels",
    "ButtonX = 40 pixels",
    "ButtonY = 400 pixels",
    "GestInfoPan_X = 20 pixels",
    "GestInfoPan_Y = 120 pixels",
    "GestInfoScroll_X = 20 pixels",
    "GestInfoScroll_Y = 180 pixels",
    "GestInfoSelect_X = 20 pixels",
    "GestInfoSelect_Y = 240 pixels",
    "GestInfoDblSelect_X = 20 pixels",
    "GestInfoDblSelect_Y = 300 pixels",
    "GestInfoHold_X = 20 pixels",
    "GestInfoHold_Y = 360 pixels",
    "GestInfoBkColor = 10066329 (0x00999999)",
    "GestInfoBkColor_2 = 15132390 (0x00E6E6E6)",
    "GestInfoDisTxtColor = 15132390 (0x00E6E6E6)",
    "WindowX = 20 pixels",
    "WindowY = 390 pixels",
    "BkMode = 0 (file: 1; the wallpaper cannot be shown)",
    "BkColor = 16777215 (0x00FFFFFF)",
    "DMColor = 10066329 (0x00999999)",
    "PANColor = 255 (0x000000FF)",
    "SCROLLColor = 65280 (0x0000FF00)",
    "SELECTColor = 16711935 (0x00FF00FF)",
    "DSELECTColor = 65535 (0x0000FFFF)",
    "HOLDColor = 16776960 (0x00FFFF00)",
    "ShowDM = 0",
    "ShowPAN = 1",
    "ShowSCROLL = 1",
    "ShowSELECT = 1",
    "ShowDSELECT = 1",
    "ShowHOLD = 1",
    "ShowGestureIcons = 1",
    "ShowStatistics = 1",
    "ShowInitialWarning = 1",
    "ShowIDWarning = 0",
    "ShowContactsWarning = 0",
    "ContactsMin = 12 quarter pixels",
    "ContactsMax = 80 quarter pixels",
    "MacroMode = 20871",
    "FileName = \"\"",
    "BkImage = \"\"",
};
// Both tables must have one entry per setting, as the tests below pick lines by index: 25 is
// BkMode and 47 is FileName in either table.
static_assert(sizeof kPrintedFirstRun / sizeof kPrintedFirstRun[0] == kValueCount);

// Prints into a temporary file and reads it back as lines without their newlines. A gtest ASSERT
// needs a function that returns void, so a failed tmpfile() is reported with EXPECT and an empty
// list.
std::vector<std::string> PrintedLines(const SettingsRecord& settings, const StoredSettings& stored,
                                      const Screen& screen, bool companion) {
  std::FILE* out = std::tmpfile();
  EXPECT_NE(out, nullptr);
  if (!out) return {};
  EXPECT_EQ(PrintSettings(out, settings, stored, screen, companion), 0);
  std::rewind(out);
  std::vector<std::string> lines;
  char buf[512];
  while (std::fgets(buf, sizeof buf, out)) {
    std::string line = buf;
    // Also fails for a line too long for the buffer, since fgets would then return a piece without
    // a newline.
    EXPECT_EQ(line.back(), '\n') << line;
    line.pop_back();
    lines.push_back(line);
  }
  std::fclose(out);
  return lines;
}

TEST_F(SettingsStore, PrintsOneLinePerValueInTableOrder) {
  Load();
  StoredSettings stored;
  // Read after Load(), when the file is complete, so no line gets a "file: none" note. BkMode is
  // the one value that differs between file and memory.
  ReadStoredSettings(&stored);
  EXPECT_EQ(PrintedLines(settings, stored, screen, companion),
            std::vector<std::string>(std::begin(kPrintedFirstRun), std::end(kPrintedFirstRun)));
}

// The start's adjustments say what the file holds and why; values the file lacks say
// which default they took.
TEST_F(SettingsStore, PrintsWhatTheFileHoldsWhereTheValueInEffectDiffers) {
  // Each row lists just the printed lines it cares about, as pairs of table index and full text.
  struct Case {
    const char* what;
    bool companion;
    std::string file;  // after the key header; empty: no file at all
    std::vector<std::pair<std::size_t, std::string>> lines;
  } cases[] = {
      {"companion mode off",
       0,
       "\"DisplayMode\"=dword:00000001\n\"ShowContact\"=dword:00000001\n",
       {{0, "DisplayMode = 2 (file: 1; companion mode is off)"},
        {3, "ShowContact = 0 (file: 1; companion mode is off)"},
        {9, "ButtonY = 400 pixels (file: none; the default for a screen 480 pixels high)"},
        {47, "FileName = \"\" (file: none; the default)"}}},
      {"companion mode on",
       1,
       "\"DisplayMode\"=dword:00000001\n\"ShowContact\"=dword:00000001\n",
       {{0, "DisplayMode = 1"}, {3, "ShowContact = 1"}}},
      {"no settings file",
       0,
       "",
       {{0, "DisplayMode = 2 (no settings file; the default)"},
        {25, "BkMode = 0 (no settings file; default 1; the wallpaper cannot be shown)"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The round before left a complete file behind, so "no settings file" needs it removed and not
    // merely left unwritten.
    if (c.file.empty())
      std::remove(dirs_.RegistryFile().c_str());
    else
      WriteFile(dirs_.RegistryFile(), kHeader + c.file);
    companion = c.companion;
    StoredSettings stored;
    // This must come before Load(), which writes the missing defaults to the file. Read
    // afterwards, every value would look stored and the "file: none" and "no settings file" notes
    // would not appear.
    ReadStoredSettings(&stored);
    Load();
    const std::vector<std::string> printed = PrintedLines(settings, stored, screen, companion);
    // Stops the test before a short list is indexed below.
    ASSERT_EQ(printed.size(), kValueCount);
    for (const auto& [index, line] : c.lines) EXPECT_EQ(printed[index], line);
  }
}

// Stored values as they come: extreme numbers keep their unit, negative colours show
// their full 32 bits, strings keep their quotes.
TEST_F(SettingsStore, PrintsStoredValuesWithTheirUnitAndColourReference) {
  // The rest of the key is missing here, but Load() completes it before the stored values are
  // read, so the other lines print as after a first run. The quotes escaped in the file come out
  // bare in the printed text.
  WriteFile(dirs_.RegistryFile(), kHeader +
                                      "\"FileName\"=\"a \\\"b\\\"\"\n"
                                      "\"RawOffsetX\"=dword:80000000\n"
                                      "\"ContactsMax\"=dword:ffffffff\n"
                                      "\"PANColor\"=dword:ffffffff\n"
                                      "\"BkColor\"=dword:00123456\n");
  Load();
  StoredSettings stored;
  ReadStoredSettings(&stored);
  std::vector<std::string> expected(std::begin(kPrintedFirstRun), std::end(kPrintedFirstRun));
  // dword:80000000 is the smallest signed 32-bit number, and ffffffff prints as -1 even for a size
  // or a colour. The colour reference in brackets still shows all 32 bits.
  const std::pair<std::size_t, const char*> changed[] = {
      {4, "RawOffsetX = -2147483648 pixels"}, {45, "ContactsMax = -1 quarter pixels"},
      {28, "PANColor = -1 (0xFFFFFFFF)"},     {26, "BkColor = 1193046 (0x00123456)"},
      {47, "FileName = \"a \"b\"\""},
  };
  // The changes are made by index, so they may be listed in any order.
  for (const auto& [index, line] : changed) expected[index] = line;
  EXPECT_EQ(PrintedLines(settings, stored, screen, companion), expected);
}

// A child process runs a first load and is killed at the n-th step of the file writes.
int KillAt = 0;
// Both counters are set and counted in the child, which has its own copy after fork(). In the
// parent they stay 0, so each new child starts counting from the beginning.
int StepsSeen = 0;
void KillAtStep(const char*) {
  // SIGKILL cannot be caught, so no destructor or exit handler gets to finish a write or tidy up.
  if (++StepsSeen == KillAt) raise(SIGKILL);
}

TEST_F(SettingsStore, AKilledFirstRunLeavesAWholeFile) {
  // The key header and each of the 49 values are one file write of three steps; the
  // last step ends the run, so the kills fall on steps 1 to 149. The first writes and a
  // spread over the rest, plus as many more steps spread evenly as the kill rounds ask.
  constexpr int kLastStep = 3 * 50 - 1;
  // A set, because the fixed steps and the extra rounds can name the same step, which then runs
  // once. The fixed part is 1 to 8, then 13, 24 and so on up to 145, and the last step 149.
  std::set<int> steps;
  for (int n = 1; n <= 8; ++n) steps.insert(n);
  for (int n = 13; n < kLastStep; n += 11) steps.insert(n);
  steps.insert(kLastStep);
  const int rounds = testing_support::KillRounds();
  // Spreads the rounds evenly: the first falls on step 1 and, with two or more, the last on 1 +
  // 148 = 149. The max() keeps a single round from dividing by zero.
  for (int i = 0; i < rounds; ++i)
    steps.insert(
        1 + static_cast<int>(static_cast<long>(i) * (kLastStep - 1) / std::max(rounds - 1, 1)));
  for (int step : steps) {
    testing_support::TestDirs dirs;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      KillAt = step;
      // Set in the child alone, so the parent's own Load() further down runs through undisturbed.
      plat::SetRegistryWriteHook(KillAtStep);
      Load();
      // Reached only if the kill did not happen. It leaves without running destructors, so the
      // child cannot remove the directory that the parent is about to inspect, and the exit code
      // then fails the signal check below.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "step " << step;
    struct stat st;
    std::string file =
        stat(dirs.RegistryFile().c_str(), &st) == 0 ? ReadFile(dirs.RegistryFile()) : "";
    bool whole = false;
    if (file.empty()) whole = true;  // killed before the first rename: still no file
    // Values are written in table order, so a whole file equals the first k lines for some k from
    // 0 to 49. A half-written line or a gap matches none of them.
    for (std::size_t k = 0; k <= kValueCount && !whole; ++k) whole = file == FirstRunFile(k);
    EXPECT_TRUE(whole) << "step " << step << " left:\n" << file;
    // Runs in the parent on the same directory. The missing values are added in table order after
    // the ones already there, so the result equals an undisturbed first run byte for byte.
    Load();  // the next start completes the key
    EXPECT_EQ(ReadFile(dirs.RegistryFile()), FirstRunFile()) << "step " << step;
  }
  // Records the number of distinct steps, which can be lower than the fixed steps plus the rounds.
  RecordProperty("kills", static_cast<int>(steps.size()));
}

}  // namespace
