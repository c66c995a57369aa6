// Recorders: raw-event observers that write what a source reads to a file, as an evemu
// recording (what evemu-play and libevemu read back) or as `libinput record` YAML (what
// `libinput replay` reads), the events with the source's own timestamps.
//
// A recording is written to FILE.partial and renamed to FILE when it ends. Whole reports
// reach FILE.partial at once when the source has been idle for 100 ms, and at least once
// a second, so after a kill it holds every whole report read up to then and replays.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/output_file.h"
#include "tools/touch/input_event_observer.h"
#include "tools/touch/record/record_format.h"

namespace touchtool {

// Monotonic microseconds; tests give their own.
using RecorderClock = std::function<std::int64_t()>;

class Recorder : public InputEventObserver {
 public:
  static constexpr std::int64_t kIdleFlushUs = 100000;
  static constexpr std::int64_t kLongestUnflushedUs = 1000000;

  Recorder(std::unique_ptr<plat::OutputFile> file, RecorderClock clock);
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  void OnDevice(const DeviceInfo& device) final;
  void OnEvent(const InputEvent& event) final;
  void OnIdle() final;
  void OnEnd() final;

  // Writes what is still buffered and puts the file in place: false with "PATH: reason"
  // when a write failed. The recorder takes no more events after it.
  bool Close(std::string* error);
  // After a source that failed: what was read stays in FILE.partial (named in *kept),
  // FILE is left as it was. False with "PATH: reason" when a write failed.
  bool CloseUnfinished(std::string* kept, std::string* error);

 protected:
  // The writer's own text for the description and for each event, through Print.
  virtual void WriteDevice(const DeviceInfo& device) = 0;
  virtual void WriteEvent(const InputEvent& event) = 0;
  void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  void WriteWhole(std::int64_t nowUs);

  std::unique_ptr<plat::OutputFile> file_;
  RecorderClock clock_;
  std::string buffer_;     // formatted, not yet written
  std::size_t whole_ = 0;  // the bytes of buffer_ that end with a whole report
  std::int64_t lastEventUs_ = 0;
  std::int64_t lastWriteUs_ = 0;
};

// Creates `path`.partial for a recording in `format` (kEvemuEvents writes a full evemu
// recording too). Null with "PATH: reason" when the file cannot be made.
std::unique_ptr<Recorder> MakeRecorder(const std::string& path, RecordFormat format,
                                       std::string* error, RecorderClock clock = {});

// The writers themselves, over an open output file.
std::unique_ptr<Recorder> MakeEvemuWriter(std::unique_ptr<plat::OutputFile> file,
                                          RecorderClock clock);
std::unique_ptr<Recorder> MakeYamlWriter(std::unique_ptr<plat::OutputFile> file,
                                         RecorderClock clock);

// "EV_ABS", "ABS_MT_SLOT": libevdev's names, or "?" for codes it does not know.
const char* EventTypeName(int type);
const char* EventCodeName(int type, int code);

}  // namespace touchtool
