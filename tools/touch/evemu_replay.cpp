#include "tools/touch/evemu_replay.h"

#include "tools/touch/record/evemu_reader.h"

namespace touchtool {

namespace {

// The number of lines before the current position of `file`.
int LinesBefore(std::FILE* file) {
  // Counts from the start and then returns to the old position, so messages can name true line
  // numbers for a stream that was partly read: after three lines it gives 3. A stream at its
  // start, or one that cannot tell its position, gives 0.
  const long position = std::ftell(file);
  if (position <= 0 || std::fseek(file, 0, SEEK_SET) != 0) return 0;
  int lines = 0;
  for (long i = 0; i < position; ++i) {
    const int c = std::fgetc(file);
    if (c == EOF) break;
    if (c == '\n') ++lines;
  }
  std::fseek(file, position, SEEK_SET);
  return lines;
}

}  // namespace

bool ReadEvemuDescription(std::FILE* desc, const std::string& descName, DeviceInfo* device,
                          std::string* error) {
  int line = LinesBefore(desc);
  if (!ReadEvemuDevice(desc, descName, &line, device, error)) return false;
  if (!FrameTracker::Supports(*device, error)) {
    *error = descName + ": " + *error;
    return false;
  }
  return true;
}

bool ReplayEvemuEvents(std::FILE* events, const std::string& eventsName, const DeviceInfo& device,
                       const ReplayOptions& options, TouchSink* sink, std::string* error) {
  // The reader goes on from the stream's present position and takes the count as its starting
  // line.
  const auto reader = MakeEvemuEventReader(events, eventsName, LinesBefore(events));
  return ReplayEvents(reader.get(), device, options, sink, error);
}

bool ReplayRecording(Recording* recording, const ReplayOptions& options, TouchSink* sink,
                     std::string* error) {
  if (!FrameTracker::Supports(recording->device, error)) {
    *error = recording->path + ": " + *error;
    return false;
  }
  return ReplayEvents(recording->events.get(), recording->device, options, sink, error);
}

bool ReplayEvemuFile(const std::string& eventsPath, const std::string& descPath,
                     const ReplayOptions& options, TouchSink* sink, std::string* error) {
  Recording recording;
  if (!OpenRecording(eventsPath, descPath, -1, &recording, error)) return false;
  for (const std::string& warning : recording.warnings) sink->Warn(warning);
  return ReplayRecording(&recording, options, sink, error);
}

}  // namespace touchtool
