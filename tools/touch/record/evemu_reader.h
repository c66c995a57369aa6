// Reads the evemu recording format: a device description of N:, I:, P:, B:, A:, L: and
// S: lines, then one "E: SEC.USEC TYPE CODE VALUE" line per event; '#' starts a comment.
// Read here rather than by libevemu so that no library writes to stderr and every error
// names its line.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "tools/touch/device_info.h"
#include "tools/touch/record/event_reader.h"

namespace touchtool {

// Reads the description from the current position of `file` (named `name` in errors),
// leaving the file at the first line after it. *line counts the lines read so far
// (start it at 0 for a whole file). False with "NAME:LINE: what is wrong".
bool ReadEvemuDevice(std::FILE* file, const std::string& name, int* line, DeviceInfo* device,
                     std::string* error);

// The events from the current position of `file`; `line` is the number of lines before
// it. Description lines in between are skipped (a full recording given with a separate
// description). The reader does not own the file.
std::unique_ptr<EventReader> MakeEvemuEventReader(std::FILE* file, const std::string& name,
                                                  int line);

// A file cut off while it was written ends inside a line. For such a text: its length up
// to the end of its last whole report (its last SYN_REPORT line; 0 when there is none),
// and the number of the cut line in *cutLine. For any other text: text.size() and 0.
std::size_t EvemuWholeLength(std::string_view text, int* cutLine);

}  // namespace touchtool
