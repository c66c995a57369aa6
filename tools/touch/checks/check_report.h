// A driver check run for people and programs: a table with one row per check, the
// same as JSON, one line per failed check, and the exit code the verdicts give.
#pragma once
#include <string>
#include <vector>

#include "tools/touch/checks/check_result.h"

namespace touchtool {

constexpr int kExitChecksFailed = 3;

const char* VerdictName(Verdict verdict);  // "pass", "warn", "fail", "n/a"

// The detail column: the note, then how often and where the fault first occurred.
std::string CheckDetail(const CheckResult& result);

// Columns check, figure, threshold, verdict, detail; a line of totals above them.
std::string ChecksTable(const CheckReport& report);

// {"device": {..., "kind"}, "frames": N, "contacts": N, "duration_ms": N, "cut": B,
//  "events_after_last_report": N, "checks": [{"name", "verdict", "unit", "description", "figure",
//  "threshold", "occurrences", "detail", "first": {"ms", "time", "line", "slot",
//  "tracking_id"} or null}, ...]}
std::string ChecksJson(const CheckReport& report);

// "check NAME failed: FIGURE (threshold THRESHOLD); DETAIL" for each failed check.
std::vector<std::string> FailedCheckLines(const CheckReport& report);

// 0 when every check passed or did not apply, kExitChecksFailed when one failed.
int ChecksExitCode(const CheckReport& report);

// `text` as a JSON string, quotes included.
std::string JsonString(const std::string& text);

}  // namespace touchtool
