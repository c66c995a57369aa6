#include "tools/touch/record/recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/base/regular_file.h"
#include "tools/touch/record/evemu_reader.h"

namespace touchtool {

namespace {

// An evemu description file, as --desc gives it.
bool ReadDescriptionFile(const std::string& path, DeviceInfo* device, std::string* error) {
  std::string text;
  if (!ReadFileText(path, &text, error)) return false;
  RecordFormat format;
  if (!DetectRecordFormat(text, path, &format, error)) return false;
  if (format != RecordFormat::kEvemu) {
    *error = path + ": not an evemu device description (found " + RecordFormatName(format) + ")";
    return false;
  }
  // The stream reads text in place, so it is closed before text goes out of scope.
  std::FILE* file = fmemopen(text.data(), text.size(), "r");
  if (!file) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  int line = 0;
  const bool ok = ReadEvemuDevice(file, path, &line, device, error);
  std::fclose(file);
  return ok;
}

}  // namespace

Recording::~Recording() {
  // Members are destroyed in reverse order, so without this the reader would outlive memory_ and
  // text_.
  events.reset();  // before the memory it reads
}

bool ReadFileText(const std::string& path, std::string* text, std::string* error) {
  return plat::ReadRegularFile(path, {plat::kRecordingFileCap, plat::kTextLineCap}, text, error) ==
         0;
}

namespace {

// Bytes read to find the format of a file before it is read whole.
constexpr std::size_t kHeadBytes = 64 * 1024;

// A libinput YAML file larger than its head is parsed from the file as it is read, so
// that memory does not grow with it: true when this took the file (opened or failed,
// *handled set), false when the file is for the whole-text path.
bool OpenLargeYaml(const std::string& path, const std::string& descPath, int deviceIndex,
                   Recording* recording, std::string* error, bool* handled) {
  *handled = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  std::string head(kHeadBytes, '\0');
  ssize_t n = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<std::uint64_t>(st.st_size) > kHeadBytes &&
      static_cast<std::uint64_t>(st.st_size) <= plat::kRecordingFileCap) {
    n = ::pread(fd, head.data(), head.size(), 0);
  }
  RecordFormat format;
  std::string scratch;
  if (n <= 0 || static_cast<std::size_t>(n) < kHeadBytes ||
      !DetectRecordFormat(std::string_view(head.data(), static_cast<std::size_t>(n)), path, &format,
                          &scratch) ||
      format != RecordFormat::kLibinputYaml || !descPath.empty()) {
    ::close(fd);
    return false;  // the whole-text path says what is wrong, or reads it
  }
  *handled = true;
  Recording r;
  r.path = path;
  r.format = format;
  YamlRecording yaml;
  if (!ReadYamlRecordingFile(fd, path, deviceIndex, &yaml, error)) return false;
  r.device = std::move(yaml.device);
  r.skipped = std::move(yaml.skipped);
  r.events = std::move(yaml.events);
  *recording = std::move(r);
  return true;
}

}  // namespace

bool OpenRecording(const std::string& path, const std::string& descPath, int deviceIndex,
                   Recording* recording, std::string* error) {
  bool handled = false;
  const bool opened = OpenLargeYaml(path, descPath, deviceIndex, recording, error, &handled);
  if (handled) return opened;
  std::string text;
  if (!ReadFileText(path, &text, error)) return false;
  return OpenRecordingText(std::move(text), path, descPath, deviceIndex, recording, error);
}

bool OpenRecordingText(std::string fileText, const std::string& path, const std::string& descPath,
                       int deviceIndex, Recording* recording, std::string* error) {
  Recording r;
  r.path = path;
  r.text_ = std::make_unique<std::string>(std::move(fileText));
  const std::string& text = *r.text_;
  if (!DetectRecordFormat(text, path, &r.format, error)) return false;

  if (r.format == RecordFormat::kLibinputYaml) {
    if (!descPath.empty()) {
      *error = path +
               ": a libinput recording holds its own device description; --desc is "
               "for evemu events files";
      return false;
    }
    YamlRecording yaml;
    if (!ReadYamlRecording(text, path, deviceIndex, &yaml, error)) return false;
    r.device = std::move(yaml.device);
    r.skipped = std::move(yaml.skipped);
    r.events = std::move(yaml.events);
    *recording = std::move(r);
    return true;
  }

  if (deviceIndex > 0) {
    *error = path + ": an evemu recording holds one device, there is no device " +
             std::to_string(deviceIndex);
    return false;
  }
  if (r.format == RecordFormat::kEvemuEvents && descPath.empty()) {
    *error = path + ": evemu events without a device description; give it with --desc FILE";
    return false;
  }
  int cutLine = 0;
  const std::size_t whole = EvemuWholeLength(*r.text_, &cutLine);
  if (cutLine > 0) {
    if (whole == 0) {
      *error = path + ":" + std::to_string(cutLine) +
               ": the file ends inside this line, before any whole report";
      return false;
    }
    r.text_->resize(whole);
    r.warnings.push_back(path + ":" + std::to_string(cutLine) +
                         ": the file ends inside this line (cut off?): read up to its last "
                         "whole report");
  }
  r.memory_.reset(fmemopen(r.text_->data(), r.text_->size(), "r"));
  if (!r.memory_) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  int line = 0;
  if (!descPath.empty()) {
    // The given description wins; one in the file itself is passed over.
    if (!ReadDescriptionFile(descPath, &r.device, error)) return false;
  } else if (!ReadEvemuDevice(r.memory_.get(), path, &line, &r.device, error)) {
    return false;
  }
  r.events = MakeEvemuEventReader(r.memory_.get(), path, line);
  *recording = std::move(r);
  return true;
}

}  // namespace touchtool
