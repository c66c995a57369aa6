// Recorders: raw-event observers that write what a source reads to a file, as an evemu
// recording (what evemu-play and libevemu read back) or as `libinput record` YAML (what
// `libinput replay` reads), the events with the source's own timestamps.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "tools/touch/input_event_observer.h"
#include "tools/touch/record/record_format.h"

namespace touchtool {

class Recorder : public InputEventObserver {
 public:
  Recorder(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Writes what is still buffered and closes the file: false with "PATH: reason" when a
  // write failed. The recorder takes no more events after it.
  bool Close(std::string* error);

 protected:
  std::FILE* file_;

 private:
  std::string path_;
};

// Creates (or empties) `path` for a recording in `format` (kEvemuEvents writes a full
// evemu recording too). Null with "PATH: reason" when the file cannot be made.
std::unique_ptr<Recorder> MakeRecorder(const std::string& path, RecordFormat format,
                                       std::string* error);

// The writers themselves, for any open file (the recorder closes it).
std::unique_ptr<Recorder> MakeEvemuWriter(std::FILE* file, const std::string& path);
std::unique_ptr<Recorder> MakeYamlWriter(std::FILE* file, const std::string& path);

// "EV_ABS", "ABS_MT_SLOT": libevdev's names, or "?" for codes it does not know.
const char* EventTypeName(int type);
const char* EventCodeName(int type, int code);

}  // namespace touchtool
