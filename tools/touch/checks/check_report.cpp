/*
 * Turns a finished CheckReport into a table and failure lines for people, JSON for programs, and
 * an exit code. Nothing here judges a check: verdicts, figures and counts are taken as the report
 * holds them. The table, the JSON and the failure lines share CheckDetail, so a fault reads the
 * same in each. The local helpers write absent values as null in the JSON and turn microseconds
 * into milliseconds.
 */
#include "tools/touch/checks/check_report.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/base/utf8_sequence.h"
#include "tools/touch/checks/check_group.h"

namespace touchtool {

namespace {

// JSON has no NaN or infinity, so such a value is written as null to keep the document parseable.
std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  return FormatFigure(value, 3);
}

// A figure that was not measured becomes null, which a reader can tell from a measured 0.
std::string JsonNumber(const std::optional<double>& value) {
  return value ? JsonNumber(*value) : "null";
}

double Ms(std::int64_t us) {
  return static_cast<double>(us) / 1000.0;
}

void Pad(std::string* line, const std::string& cell, std::size_t width) {
  *line += cell;
  // The sizes are unsigned, so they are compared before subtracting; a cell wider than its column
  // would otherwise ask for a huge run of spaces.
  line->append(width > cell.size() ? width - cell.size() : 0, ' ');
}

std::string EventTime(const Occurrence& o) {
  char text[48];
  // Microseconds are padded to six digits: 5 s and 42 us give 5.000042, not 5.42. Two 64-bit
  // numbers, the point and the terminator need at most 42 bytes.
  std::snprintf(text, sizeof text, "%lld.%06lld", static_cast<long long>(o.sec),
                static_cast<long long>(o.usec));
  return text;
}

std::string FirstJson(const std::optional<Occurrence>& first) {
  if (!first) return "null";
  const Place& at = first->at;
  return "{\"ms\": " + JsonNumber(Ms(at.timeUs)) + ", \"time\": " + JsonString(EventTime(*first)) +
         ", \"line\": " + (at.line > 0 ? std::to_string(at.line) : "null") +
         ", \"slot\": " + (first->slot != -1 ? std::to_string(first->slot) : "null") +
         ", \"tracking_id\": " +
         (first->trackingId >= 0 ? std::to_string(first->trackingId) : "null") + "}";
}

}  // namespace

const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kPass:
      return "pass";
    case Verdict::kWarn:
      return "warn";
    case Verdict::kFail:
      return "fail";
    default:
      return "n/a";
  }
}

std::string CheckDetail(const CheckResult& result) {
  std::string detail = result.note;
  // Both are needed: the text below reads the first occurrence, and without one the note stands
  // alone.
  if (result.occurrences == 0 || !result.first) return detail;
  if (!detail.empty()) detail += "; ";
  // For 3 occurrences, the first at 12500 us in slot 1, this part begins "3 times, first at 12.5
  // ms" and the slot follows after the bracket.
  detail += std::to_string(result.occurrences) + (result.occurrences == 1 ? " time" : " times");
  const Place& at = result.first->at;
  detail += ", first at " + FormatFigure(Ms(at.timeUs), 1) + " ms (" + EventTime(*result.first);
  if (at.line > 0) detail += ", line " + std::to_string(at.line);
  detail += ")";
  if (result.first->slot != -1) {
    detail += ", slot " + std::to_string(result.first->slot);
  }
  if (result.first->trackingId >= 0) {
    detail += ", tracking id " + std::to_string(result.first->trackingId);
  }
  return detail;
}

std::string ChecksTable(const CheckReport& report) {
  std::vector<std::array<std::string, 5>> rows;
  rows.push_back({"check", "figure", "threshold", "verdict", "detail"});
  for (const CheckResult& r : report.checks) {
    rows.push_back({r.name, r.figureText.empty() ? "-" : r.figureText,
                    r.thresholdText.empty() ? "-" : r.thresholdText, VerdictName(r.verdict),
                    CheckDetail(r)});
  }
  // Four widths for five columns: the detail comes last and is not padded, so a long one does not
  // stretch the other rows.
  std::array<std::size_t, 4> width{};
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < width.size(); ++c) width[c] = std::max(width[c], row[c].size());
  }
  std::string text = QuotedName(report.device.name) + ", " + report.kind + ", " + report.protocol +
                     ": " + std::to_string(report.frames) + " frames, " +
                     std::to_string(report.contacts) + " contacts, " +
                     FormatFigure(Ms(report.durationUs), 1) + " ms\n";
  if (report.eventsAfterLastReport > 0) {
    text += "the recording ends inside a report: its last " +
            std::to_string(report.eventsAfterLastReport) +
            " events, after the last SYN_REPORT, are not counted\n";
  }
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < width.size(); ++c) Pad(&line, row[c], width[c] + 2);
    line += row[4];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  plat::AppendUtf8(&out, text, "\\ufffd", [](std::string* out, unsigned char c) {
    switch (c) {
      case '"':
        *out += "\\\"";
        break;
      case '\\':
        *out += "\\\\";
        break;
      case '\n':
        *out += "\\n";
        break;
      case '\r':
        *out += "\\r";
        break;
      case '\t':
        *out += "\\t";
        break;
      case '\b':
        *out += "\\b";
        break;
      case '\f':
        *out += "\\f";
        break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          *out += escaped;
        } else {
          *out += static_cast<char>(c);
        }
    }
  });
  return out + "\"";
}

std::string ChecksJson(const CheckReport& report) {
  const DeviceInfo& d = report.device;
  std::string json =
      "{\"device\": {\"name\": " + JsonString(d.name) + ", \"bus\": " + std::to_string(d.bus) +
      ", \"vendor\": " + std::to_string(d.vendor) + ", \"product\": " + std::to_string(d.product) +
      ", \"version\": " + std::to_string(d.version) + ", \"kind\": " + JsonString(report.kind) +
      ", \"direct\": " + (d.properties.test(INPUT_PROP_DIRECT) ? "true" : "false") +
      ", \"protocol\": " + JsonString(report.protocol) +
      ", \"slots\": " + (report.slots > 0 ? std::to_string(report.slots) : "null") + "},\n";
  json += " \"frames\": " + std::to_string(report.frames) +
          ", \"contacts\": " + std::to_string(report.contacts) +
          ", \"duration_ms\": " + JsonNumber(Ms(report.durationUs)) +
          ", \"cut\": " + (report.eventsAfterLastReport > 0 ? "true" : "false") +
          ", \"events_after_last_report\": " + std::to_string(report.eventsAfterLastReport) +
          ",\n \"checks\": [";
  for (std::size_t i = 0; i < report.checks.size(); ++i) {
    const CheckResult& r = report.checks[i];
    const std::string detail = CheckDetail(r);
    // The separator goes before each entry but the first, since JSON allows no comma after the
    // last; an empty list still closes properly.
    json += i == 0 ? "\n" : ",\n";
    json +=
        "  {\"name\": " + JsonString(r.name) +
        ", \"verdict\": " + JsonString(VerdictName(r.verdict)) +
        ", \"unit\": " + JsonString(r.unit) + ", \"description\": " + JsonString(r.description) +
        ", \"figure\": " + JsonNumber(r.figure) + ", \"threshold\": " + JsonNumber(r.threshold) +
        ", \"occurrences\": " + std::to_string(r.occurrences) +
        ", \"detail\": " + (detail.empty() ? "null" : JsonString(detail)) +
        ", \"first\": " + FirstJson(r.first) + "}";
  }
  return json + "\n ]}\n";
}

std::vector<std::string> FailedCheckLines(const CheckReport& report) {
  std::vector<std::string> lines;
  for (const CheckResult& r : report.checks) {
    // A warning gives no line here, in step with ChecksExitCode, which ignores warnings too.
    if (r.verdict != Verdict::kFail) continue;
    std::string line =
        "check " + r.name + " failed: " + (r.figureText.empty() ? "-" : r.figureText);
    if (!r.thresholdText.empty()) line += " (threshold " + r.thresholdText + ")";
    const std::string detail = CheckDetail(r);
    if (!detail.empty()) line += "; " + detail;
    lines.push_back(line);
  }
  return lines;
}

// A warning leaves the code at 0, and so does a report with no checks, for which any_of is false.
int ChecksExitCode(const CheckReport& report) {
  const bool failed = std::any_of(report.checks.begin(), report.checks.end(),
                                  [](const CheckResult& r) { return r.verdict == Verdict::kFail; });
  return failed ? kExitChecksFailed : 0;
}

}  // namespace touchtool
