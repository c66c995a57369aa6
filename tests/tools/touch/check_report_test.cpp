// The driver checks' output: JSON that a JSON reader takes, with the figures of the
// report; strings escaped; the table and the failed-check lines; the device description.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_env.h"
#include "tools/touch/check_fixture_support.h"
#include "tools/touch/checks/check_registry.h"
#include "tools/touch/checks/check_report.h"
#include "tools/touch/checks/device_description.h"
#include "tools/touch/record/evemu_reader.h"

namespace touchtool {
namespace {

// Reads each JSON file (given with the recording it was made from) with Python's json
// module and prints, a line per check, its name, verdict, unit, whether figure and
// threshold are numbers, and the first occurrence's time; and checks that the line the
// first occurrence names holds an event with the time it gives.
constexpr const char* kReadJson = R"(
import json, re, sys
args = sys.argv[1:]
for path, recording in zip(args[0::2], args[1::2]):
    r = json.load(open(path, encoding='utf-8'))
    d = r['device']
    lines = open(recording, encoding='utf-8', errors='replace').read().split('\n')
    print('device', d['name'], d['kind'], r['frames'], r['contacts'],
          type(r['duration_ms']).__name__, r['cut'])
    for c in r['checks']:
        kinds = [type(c[k]).__name__ for k in ('figure', 'threshold')]
        f = c['first']
        print(c['name'], c['verdict'], c['unit'], *kinds,
              'none' if f is None else round(f['ms'] * 1000))
        if f is None:
            continue
        assert set(f) == {'ms', 'time', 'line', 'slot', 'tracking_id'}, f
        text = lines[f['line'] - 1]
        m = re.match(r'E: (\d+\.\d+) ', text) or re.match(r'\s*- \[\s*(\d+),\s*(\d+),', text)
        assert m, (recording, f, text)
        time = m.group(1) if m.re.pattern.startswith('E') else '%s.%06d' % (m.group(1), int(m.group(2)))
        assert time == f['time'], (recording, f, text)
)";

// Builds the text that the Python script should print for one report. Its fields, their order and
// the spaces must match the script's two print calls exactly, down to Python's names for types and
// truth values.
std::string Expected(const CheckReport& report) {
  std::ostringstream s;
  // Whole milliseconds are expected as an integer in the JSON and others as a fraction: 12000 us
  // reads back as int, 12500 us (12.5 ms) as float.
  s << "device " << report.device.name << " " << report.kind << " " << report.frames << " "
    << report.contacts << " " << (report.durationUs % 1000 == 0 ? "int" : "float") << " "
    << (report.eventsAfterLastReport > 0 ? "True" : "False") << "\n";
  // A missing figure is null in JSON and so NoneType in Python; 2.0 is expected as int and 0.25 as
  // float.
  const auto kind = [](const std::optional<double>& v) {
    return !v                                                      ? "NoneType"
           : *v == static_cast<double>(static_cast<long long>(*v)) ? "int"
                                                                   : "float";
  };
  for (const CheckResult& r : report.checks) {
    s << r.name << " " << VerdictName(r.verdict) << " " << r.unit << " " << kind(r.figure) << " "
      << kind(r.threshold) << " ";
    if (r.first) {
      // Whole microseconds, which the script gets back by rounding ms * 1000.
      s << r.first->timeUs();
    } else {
      s << "none";
    }
    s << "\n";
  }
  return s.str();
}

// Writes one JSON file per recording, then has a single Python process read them all and compares
// its output with the text gathered here. Files and expected text are added in the same order,
// which the comparison relies on.
TEST(CheckReport, JsonOfEveryRecordingReadsBackAsTheReportAndNamesItsLines) {
  testing_support::TestDirs dirs;
  // The script travels in an environment variable. Inside double quotes the shell expands it to
  // one argument and does not interpret the quotes and dollar signs in it.
  std::string command = "python3 -c \"$ORV_READ_JSON\"";
  std::string expected;
  const std::vector<std::string> files = check_fixtures::RecordingFiles(true);
  // An unreadable directory gives an empty list, with which the loop would test nothing.
  ASSERT_GE(files.size(), 48u);
  std::size_t firsts = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    check_fixtures::Stream s;
    ASSERT_TRUE(check_fixtures::Load(files[i], &s));
    const CheckReport report = check_fixtures::RunChecks(s);
    ASSERT_EQ(report.checks.size(), CheckRegistry().size());
    for (const CheckResult& r : report.checks) firsts += r.first ? 1 : 0;
    // Numbered names keep the command simple. The paths are joined without quotes, so neither the
    // temporary directory nor a recording's name may contain spaces or shell characters.
    const std::string path = dirs.root() + "/" + std::to_string(i) + ".json";
    testing_support::WriteFile(path, ChecksJson(report));
    command += " " + path + " " + testing_support::RecordingPath(files[i]);
    expected += Expected(report);
  }
  // The script looks up a line in the recording only for checks with a first occurrence; with
  // none, that part would pass untested.
  ASSERT_GT(firsts, 20u) << "too few first occurrences to look up";
  // Must be set before popen, as the child takes its environment when it starts.
  setenv("ORV_READ_JSON", kReadJson, 1);
  // Standard error joins the output, so a Python traceback shows up in the failure message.
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  // The status is tested first: a failed assert in the script ends it with a nonzero status, and
  // its traceback says more than a text difference would.
  ASSERT_EQ(pclose(pipe), 0) << output;
  EXPECT_EQ(output, expected);
}

TEST(CheckReport, JsonStringsAreEscaped) {
  struct Case {
    std::string text, json;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"a \"quoted\" \\ path", "\"a \\\"quoted\\\" \\\\ path\""},
      {"line\nfeed\ttab\r\b\f", "\"line\\nfeed\\ttab\\r\\b\\f\""},
      {std::string("nul\0bell\a", 9), "\"nul\\u0000bell\\u0007\""},
      {"CoolTouch\xc2\xae System", "\"CoolTouch\xc2\xae System\""},  // UTF-8 kept
      {"bad \xff byte \xc3", "\"bad \\ufffd byte \\ufffd\""},        // not UTF-8
      {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},                 // a lone surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

CheckReport TwoChecks() {
  CheckReport report;
  report.device.name = "panel";
  report.kind = "touch screen";
  report.protocol = "protocol B (slots)";
  CheckResult pass;
  pass.name = "dropped-frames";
  pass.verdict = Verdict::kPass;
  pass.figure = 0;
  pass.threshold = 0;
  pass.figureText = pass.thresholdText = "0";
  CheckResult fail;
  fail.name = "position-jumps";
  fail.verdict = Verdict::kFail;
  fail.figure = 2;
  fail.threshold = 0;
  fail.figureText = "2";
  fail.thresholdText = "0";
  fail.note = "largest 80 mm";
  fail.occurrences = 2;
  // These values return in the expected lines below: 1234500 us as 1234.5 ms, 42 as the line, 3 as
  // the slot, 17 as the tracking id, and 7 with 234500 as the recorded time 7.234500.
  fail.first = Occurrence{Place{1234500, 42}, 3, 17, 7, 234500};
  report.checks = {pass, fail};
  return report;
}

TEST(CheckReport, TableAndFailedLinesNameTheFirstOccurrence) {
  CheckReport report = TwoChecks();
  // The columns are as wide as their longest entry, and a row without detail ends right after its
  // verdict, with no trailing spaces.
  EXPECT_EQ(ChecksTable(report),
            "\"panel\", touch screen, protocol B (slots): 0 frames, 0 contacts, 0 ms\n"
            "check           figure  threshold  verdict  detail\n"
            "dropped-frames  0       0          pass\n"
            "position-jumps  2       0          fail     largest 80 mm; 2 times, first at "
            "1234.5 ms (7.234500, line 42), slot 3, tracking id 17\n");
  const std::vector<std::string> lines = FailedCheckLines(report);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "check position-jumps failed: 2 (threshold 0); largest 80 mm; 2 times, first at "
            "1234.5 ms (7.234500, line 42), slot 3, tracking id 17");
  EXPECT_EQ(ChecksExitCode(report), kExitChecksFailed);
  // The occurrence stays in the result, so this shows that the verdict alone decides the exit code
  // and the failure lines.
  report.checks[1].verdict = Verdict::kNotApplicable;
  EXPECT_EQ(ChecksExitCode(report), 0);
  EXPECT_TRUE(FailedCheckLines(report).empty());
}

// EXPECT is used because gtest's ASSERT macros work only in functions returning void. A file that
// cannot be opened therefore gives an empty device, and the test goes on with the failure
// recorded.
DeviceInfo Description(const std::string& file) {
  const std::string path = testing_support::RecordingPath(file);
  EXPECT_TRUE(testing_support::InputExists(path));
  DeviceInfo device;
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return device;
  int line = 0;
  std::string error;
  EXPECT_TRUE(ReadEvemuDevice(f, path, &line, &device, &error)) << error;
  std::fclose(f);
  return device;
}

TEST(DeviceDescription, ShowsSlotsAxesAndMillimetres) {
  // Each line is searched for on its own, so a failure names the one that differs. The size
  // follows from the axis: 3312 units at 10 per mm are 331.2 mm.
  const std::string elan = DescribeDevice(Description("ELAN_Touchscreen.desc"));
  EXPECT_NE(elan.find("name        ELAN Touchscreen\n"), std::string::npos) << elan;
  EXPECT_NE(elan.find("bus         0x0003 (USB)\n"), std::string::npos) << elan;
  EXPECT_NE(elan.find("vendor      0x04f3\n"), std::string::npos) << elan;
  EXPECT_NE(elan.find("product     0x010c\n"), std::string::npos) << elan;
  EXPECT_NE(elan.find("properties  direct (INPUT_PROP_DIRECT)\n"), std::string::npos) << elan;
  EXPECT_NE(elan.find("slots       10\n"), std::string::npos) << elan;
  EXPECT_NE(elan.find("size        331.2 x 187.2 mm\n"), std::string::npos) << elan;
  EXPECT_NE(elan.find("ABS_MT_POSITION_X     0   3312       10/mm     0     0  331.2 mm\n"),
            std::string::npos)
      << elan;
  EXPECT_NE(elan.find("ABS_MT_TRACKING_ID    0  65535           -     0     0         -\n"),
            std::string::npos)
      << elan;

  // The opposite case: no slots, not direct, and no resolution, so no size in millimetres can be
  // worked out.
  const std::string ntrig = DescribeDevice(Description("N-Trig_MultiTouch.desc"));
  EXPECT_NE(ntrig.find("properties  not direct\n"), std::string::npos) << ntrig;
  EXPECT_NE(ntrig.find("slots       none (contacts in SYN_MT_REPORT reports)\n"), std::string::npos)
      << ntrig;
  EXPECT_NE(ntrig.find("size        unknown (no resolution on the position axes)\n"),
            std::string::npos)
      << ntrig;
}

}  // namespace
}  // namespace touchtool
