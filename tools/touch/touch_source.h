// The one source of every subcommand: a live device, a recording, a script or points
// from the command line. Each hands its evdev events to the observers (the driver
// checks, a recorder) and its frames, through the frame tracker, to a sink.
#pragma once
#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tools/touch/pacer.h"
#include "tools/touch/record/observed_source.h"
#include "tools/touch/record/recording.h"
#include "tools/touch/tool_options.h"
#include "tools/touch/touch_script.h"
#include "tools/touch/touch_sink.h"

namespace touchtool {

struct SourceRun {
  EventObservers observers;
  Pacer* pacer = nullptr;      // null: as fast as the sink takes it
  std::uint32_t timeBase = 0;  // dwTime of the first frame
  // False: a recording's events go to the observers only, without the frame tracker
  // (a check reads devices the tracker cannot take too).
  bool track = true;
  const ScreenSize* screen = nullptr;  // what positions are scaled to; null: --screen's
};

class TouchSource {
 public:
  // Reads what the source needs before it runs: the points of send, a script's lines,
  // a recording's description (named with --verbose), the device that --device auto or
  // --device-name means. On failure writes the error line
  // on `err` and returns the exit code (2 for a bad point, 1 otherwise); 0 when open.
  int Open(const ToolOptions& options, std::ostream& err);

  // The device as its description declares it.
  bool Describe(DeviceInfo* device, std::string* error) const;

  // Runs the source to its end or `stop`. False with the reason.
  bool Run(const SourceRun& run, const std::atomic<bool>& stop, TouchSink* sink,
           std::string* error);

  const ToolOptions& options() const { return *options_; }
  // The file or device read: the one --device auto or --device-name chose too.
  const std::string& path() const {
    return options_->source == SourceKind::kDevice ? devicePath_ : options_->path;
  }

 private:
  const ToolOptions* options_ = nullptr;
  std::string devicePath_;  // --device, or the one --device auto or --device-name chose
  std::ostream* err_ = nullptr;
  std::vector<TouchPoint> points_;
  std::vector<ScriptStep> steps_;
  Recording recording_;
};

}  // namespace touchtool
