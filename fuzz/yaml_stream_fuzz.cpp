// Fuzzes the libinput record YAML reader that streams a file from its descriptor against
// the one that reads the same bytes from memory: both take or refuse the file alike, pick
// the same device and give the same events, and a refusal is one line naming the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/touch/record/yaml_record.h"

namespace {

bool SameEvent(const touchtool::InputEvent& a, const touchtool::InputEvent& b) {
  return a.sec == b.sec && a.usec == b.usec && a.type == b.type && a.code == b.code &&
         a.value == b.value;
}

void CheckError(const std::string& error) {
  if (error.rfind("fuzz", 0) != 0 || error.find('\n') != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte picks the device: 0 for the first touch screen, else an index.
  if (size == 0) return 0;
  const int index = data[0] % 4 - 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const int fd = memfd_create("fuzz", MFD_CLOEXEC);
  if (fd < 0) return 0;
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      close(fd);
      return 0;
    }
    done += static_cast<std::size_t>(n);
  }
  lseek(fd, 0, SEEK_SET);

  touchtool::YamlRecording streamed, whole;
  std::string streamError, wholeError;
  const bool streamOk =
      touchtool::ReadYamlRecordingFile(fd, "fuzz", index, &streamed, &streamError);
  const bool wholeOk = touchtool::ReadYamlRecording(text, "fuzz", index, &whole, &wholeError);
  if (!streamOk) CheckError(streamError);
  if (!wholeOk) CheckError(wholeError);
  // A file read in pieces is refused for what a file read whole is; a line too long
  // for the stream's line cap is the one refusal of its own.
  if (streamOk != wholeOk) {
    if (wholeOk && streamError.find("a line longer than") != std::string::npos) return 0;
    std::abort();
  }
  if (!streamOk) return 0;
  if (streamed.index != whole.index || streamed.device.name != whole.device.name ||
      streamed.device.codes != whole.device.codes ||
      streamed.skipped.size() != whole.skipped.size())
    std::abort();
  for (;;) {
    touchtool::InputEvent a, b;
    std::string errorA, errorB;
    const touchtool::ReadStatus sa = streamed.events->Next(&a, &errorA);
    const touchtool::ReadStatus sb = whole.events->Next(&b, &errorB);
    if (sa != sb) std::abort();
    if (sa == touchtool::ReadStatus::kEnd) break;
    if (sa == touchtool::ReadStatus::kError) {
      CheckError(errorA);
      CheckError(errorB);
      break;
    }
    if (!SameEvent(a, b)) std::abort();
  }
  return 0;
}
