/*
 * Owns the output file of a recording and reports its write errors once, at Close. MakeRecorder
 * opens the file and hands it to the writer for the format, which closes it in Close or, failing
 * that, in the destructor.
 */
#include "tools/touch/record/recorder.h"

#include <libevdev/libevdev.h>

#include <cerrno>
#include <cstring>

namespace touchtool {

// Closes without reporting errors; call Close first to learn of a failed write.
Recorder::~Recorder() {
  if (file_) std::fclose(file_);
}

bool Recorder::Close(std::string* error) {
  if (!file_) return true;
  // The stream's error flag stays set, so this also catches a write that failed much earlier.
  const bool failed = std::ferror(file_) != 0 || std::fflush(file_) != 0;
  // Saved before fclose, which may change errno.
  const int writeErrno = errno;
  const bool closeFailed = std::fclose(file_) != 0;
  file_ = nullptr;
  if (failed || closeFailed) {
    *error = path_ + ": " + std::strerror(writeErrno ? writeErrno : EIO);
    return false;
  }
  return true;
}

std::unique_ptr<Recorder> MakeRecorder(const std::string& path, RecordFormat format,
                                       std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    *error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  return format == RecordFormat::kLibinputYaml ? MakeYamlWriter(file, path)
                                               : MakeEvemuWriter(file, path);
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
