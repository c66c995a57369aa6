#include "tools/touch/record/recorder.h"

#include <libevdev/libevdev.h>
#include <linux/input.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>

namespace touchtool {

namespace {

// Whole reports buffered beyond this are written at once, whatever the clock says.
constexpr std::size_t kMostBuffered = std::size_t{1} << 20;

std::int64_t SteadyUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

Recorder::Recorder(std::unique_ptr<plat::OutputFile> file, RecorderClock clock)
    : file_(std::move(file)), clock_(clock ? std::move(clock) : RecorderClock(SteadyUs)) {
  buffer_.reserve(kMostBuffered + (std::size_t{64} << 10));
  lastEventUs_ = lastWriteUs_ = clock_();
}

Recorder::~Recorder() = default;  // a recording never closed is removed with its file

void Recorder::Print(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n < 0) return;
  if (static_cast<std::size_t>(n) < sizeof line) {
    buffer_.append(line, static_cast<std::size_t>(n));
    return;
  }
  std::string longer(static_cast<std::size_t>(n) + 1, '\0');  // a long device name
  va_start(args, format);
  std::vsnprintf(longer.data(), longer.size(), format, args);
  va_end(args);
  longer.pop_back();
  buffer_ += longer;
}

void Recorder::WriteWhole(std::int64_t nowUs) {
  lastWriteUs_ = nowUs;
  if (whole_ == 0) return;
  file_->Write(std::string_view(buffer_.data(), whole_));
  buffer_.erase(0, whole_);
  whole_ = 0;
}

void Recorder::OnDevice(const DeviceInfo& device) {
  if (!file_->IsOpen()) return;
  WriteDevice(device);
  whole_ = buffer_.size();
  WriteWhole(clock_());
}

void Recorder::OnEvent(const InputEvent& event) {
  if (!file_->IsOpen()) return;
  const std::int64_t now = clock_();
  lastEventUs_ = now;
  WriteEvent(event);
  if (event.type != EV_SYN || event.code != SYN_REPORT) return;
  whole_ = buffer_.size();
  if (now - lastWriteUs_ >= kLongestUnflushedUs || whole_ >= kMostBuffered) WriteWhole(now);
}

void Recorder::OnIdle() {
  if (!file_->IsOpen() || whole_ == 0) return;
  const std::int64_t now = clock_();
  if (now - lastEventUs_ >= kIdleFlushUs || now - lastWriteUs_ >= kLongestUnflushedUs)
    WriteWhole(now);
}

void Recorder::OnEnd() {
  if (!file_->IsOpen()) return;
  whole_ = buffer_.size();  // events after the last report too: the source ended
  WriteWhole(clock_());
}

bool Recorder::Close(std::string* error) {
  if (!file_->IsOpen()) return true;
  OnEnd();
  return file_->Commit(error);
}

bool Recorder::CloseUnfinished(std::string* kept, std::string* error) {
  if (!file_->IsOpen()) return true;
  OnEnd();
  *kept = file_->stagingPath();
  return file_->KeepUnfinished(error);
}

std::unique_ptr<Recorder> MakeRecorder(const std::string& path, RecordFormat format,
                                       std::string* error, RecorderClock clock) {
  auto file = std::make_unique<plat::OutputFile>();
  if (!file->Open(path, error, plat::OutputFile::Staging::kPartial)) return nullptr;
  return format == RecordFormat::kLibinputYaml ? MakeYamlWriter(std::move(file), std::move(clock))
                                               : MakeEvemuWriter(std::move(file), std::move(clock));
}

const char* EventTypeName(int type) {
  // libevdev returns null for unknown values, which must not reach a %s.
  const char* name = libevdev_event_type_get_name(static_cast<unsigned>(type));
  return name ? name : "?";
}

const char* EventCodeName(int type, int code) {
  const char* name =
      libevdev_event_code_get_name(static_cast<unsigned>(type), static_cast<unsigned>(code));
  return name ? name : "?";
}

}  // namespace touchtool
