// Opening a recording for replay, whatever its format: the device it was made from, the
// format found, the devices passed over, and a reader of its events.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/touch/device_info.h"
#include "tools/touch/record/event_reader.h"
#include "tools/touch/record/record_format.h"
#include "tools/touch/record/yaml_record.h"

namespace touchtool {

struct Recording {
  std::string path;
  RecordFormat format = RecordFormat::kEvemu;
  DeviceInfo device;
  std::vector<SkippedDevice> skipped;  // YAML files with several devices
  std::unique_ptr<EventReader> events;
  // What the reader passed over, one line each for the user ("FILE:LINE: ...").
  std::vector<std::string> warnings;

  Recording() = default;
  Recording(Recording&&) = default;
  Recording& operator=(Recording&&) = default;
  ~Recording();

 private:
  friend bool OpenRecordingText(std::string, const std::string&, const std::string&, int,
                                Recording*, std::string*);
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::string> text_;              // the file, read in place
  std::unique_ptr<std::FILE, FileCloser> memory_;  // over *text_, for evemu
};

// `descPath`: the description for an evemu events file (empty: none). `deviceIndex`: the
// device of a YAML file, 0-based; -1 picks the first touch screen. False with one line
// "FILE[:LINE]: what is wrong".
bool OpenRecording(const std::string& path, const std::string& descPath, int deviceIndex,
                   Recording* recording, std::string* error);
// The same for a recording already in memory, named `path` in errors.
bool OpenRecordingText(std::string text, const std::string& path, const std::string& descPath,
                       int deviceIndex, Recording* recording, std::string* error);

// Reads a whole recording or description: a regular file within the recording caps,
// read without blocking and given up on a stop request; false with "PATH: reason".
bool ReadFileText(const std::string& path, std::string* text, std::string* error);

}  // namespace touchtool
