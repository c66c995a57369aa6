// Test helper around the recording layer of orvalis-touch:
//   touch_record_util convert IN DESC|- OUT evemu|yaml   re-record a recording
//   touch_record_util device PATH                         read a device until it goes
// `device` prints one "message POINTS" line per message sent and one
// "event TYPE CODE VALUE" line per raw event the observers saw, in order.
#include <linux/input.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/recording_sink.h"
#include "tools/touch/device_source.h"
#include "tools/touch/evemu_replay.h"
#include "tools/touch/record/recorder.h"

namespace {

// Runs one of two commands and returns its outcome as an exit code: 0 for success, 1 for a
// reported failure, 2 for arguments that match neither command. Convert opens a recording and
// replays it with the recorder attached as an observer, so the replay itself feeds the output file
// and the sink merely receives the messages. The device command gives RunDevice a sink and an
// observer that both print to stdout, so their lines mix in the order of the calls.
class PrintingSink : public touchtool::TouchSink {
 public:
  bool SendFrame(const TouchPoint* points, std::uint32_t count, std::string*) override {
    std::printf("message %s\n", testing_support::MessageText(points, count).c_str());
    return true;
  }
  bool SendBytes(std::uint32_t, std::string* error) override {
    *error = "no bytes here";
    return false;
  }
  void Warn(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

class PrintingObserver : public touchtool::InputEventObserver {
 public:
  void OnDevice(const touchtool::DeviceInfo& device) override {
    std::printf("device %s\n", device.name.c_str());
  }
  void OnEvent(const touchtool::InputEvent& e) override {
    std::printf("event %d %d %d\n", e.type, e.code, e.value);
  }
  void OnEnd() override { std::printf("end\n"); }
};

int Convert(const std::string& in, const std::string& desc, const std::string& out,
            const std::string& format) {
  std::string error;
  touchtool::Recording recording;
  // A DESC of "-" stands for no description and is passed on as an empty string.
  if (!touchtool::OpenRecording(in, desc == "-" ? "" : desc, -1, &recording, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  auto recorder = touchtool::MakeRecorder(
      out,
      format == "yaml" ? touchtool::RecordFormat::kLibinputYaml : touchtool::RecordFormat::kEvemu,
      &error);
  if (!recorder) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  testing_support::RecordingSink sink;
  touchtool::ReplayOptions options;
  // The observer list holds a plain pointer; the recorder stays owned here and has to outlive the
  // replay.
  options.observers.push_back(recorder.get());
  // Close runs only after a successful replay, and its failure also gives exit code 1, so an
  // output that could not be finished is not reported as converted.
  if (!touchtool::ReplayRecording(&recording, options, &sink, &error) || !recorder->Close(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], "convert") == 0) {
    return Convert(argv[2], argv[3], argv[4], argv[5]);
  }
  if (argc == 3 && std::strcmp(argv[1], "device") == 0) {
    PrintingSink sink;
    PrintingObserver observer;
    touchtool::DeviceOptions options;
    options.observers.push_back(&observer);
    // This command never sets stop, so it ends when RunDevice returns by itself.
    std::atomic<bool> stop{false};
    std::string error;
    const bool ok = touchtool::RunDevice(argv[2], options, stop, &sink, &error);
    // Flushed before the error is written, so that the buffered lines come first when both streams
    // share one destination.
    std::fflush(stdout);
    if (!ok) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr,
               "usage: touch_record_util convert IN DESC|- OUT evemu|yaml\n"
               "       touch_record_util device PATH\n");
  return 2;
}
