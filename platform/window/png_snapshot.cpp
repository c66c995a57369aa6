// PNG pictures of the composed screen and of one window's client area.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/window/painting.h"
#include "platform/window/screen_composer.h"
#include "platform/window/surface_copy.h"
#include "platform/window/window.h"
#include "platform/window/window_system.h"
#include "platform/window/window_tree.h"

namespace plat {
namespace {

// The file the PNG stream goes to, and the first system error on the way.
struct PngFile {
  int fd = -1;
  int error = 0;
};

cairo_status_t WriteChunk(void* closure, const unsigned char* data, unsigned int length) {
  PngFile* file = static_cast<PngFile*>(closure);
  while (length > 0) {
    const ssize_t n = ::write(file->fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      file->error = n < 0 ? errno : ENOSPC;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    data += n;
    length -= static_cast<unsigned int>(n);
  }
  return CAIRO_STATUS_SUCCESS;
}

// Writes through our own descriptor, so that a failure says the system's reason (cairo's
// own file writer only says "error while writing to output stream").
bool WritePng(cairo_surface_t* surface, const std::string& path, std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = "cannot write " + path + ": " + why;
    return false;
  };
  PngFile file;
  file.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file.fd < 0) return fail(std::strerror(errno));
  const cairo_status_t status = cairo_surface_write_to_png_stream(surface, &WriteChunk, &file);
  if (::close(file.fd) != 0 && file.error == 0 && status == CAIRO_STATUS_SUCCESS)
    file.error = errno;
  if (file.error != 0) return fail(std::strerror(file.error));
  if (status != CAIRO_STATUS_SUCCESS) return fail(cairo_status_to_string(status));
  return true;
}

}  // namespace

bool WriteScreenPng(const std::string& path, std::string* error) {
  PaintPendingNow();  // the picture shows everything handled before it
  cairo_surface_t* screen = ComposeScreen();
  if (!screen) {
    if (error) *error = "cannot write " + path + ": the display is not open";
    return false;
  }
  return WritePng(screen, path, error);
}

// The client area as it shows, with the window's shown children above it, whether or not
// the window itself is on the screen now.
bool WriteClientPng(Hwnd window, const std::string& path, std::string* error) {
  std::shared_ptr<Window> w = LookupWindow(window);
  if (!w) {
    if (error) *error = "cannot write " + path + ": no such window";
    return false;
  }
  PaintPendingNow();
  const FrameMetrics& f = w->frame;
  if (f.clientWidth <= 0 || f.clientHeight <= 0) {
    if (error) *error = "cannot write " + path + ": the window's client area is empty";
    return false;
  }
  SurfacePtr picture(cairo_image_surface_create(CAIRO_FORMAT_RGB24, f.clientWidth, f.clientHeight));
  if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS) {
    if (error) *error = "cannot write " + path + ": out of memory";
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(TreeMutex());
    ComposeWindowTree(picture.get(), *w, -f.clientLeft, -f.clientTop,
                      Area{0, 0, f.clientWidth, f.clientHeight});
  }
  return WritePng(picture.get(), path, error);
}

namespace {
struct ExitSnapshot {
  std::string path;
  bool written = false;
  bool ok = true;
  std::string error;
};
ExitSnapshot& TheExitSnapshot() {
  static ExitSnapshot snapshot;
  return snapshot;
}
}  // namespace

bool CheckSnapshotPath(const std::string& path, std::string* error) {
  const auto fail = [&](const std::string& why) {
    *error = "cannot write " + path + ": " + why;
    return false;
  };
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return fail(std::strerror(EISDIR));
    if (::access(path.c_str(), W_OK) != 0) return fail(std::strerror(errno));
    return true;
  }
  if (errno != ENOENT) return fail(std::strerror(errno));
  const std::size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  if (::stat(folder.c_str(), &st) != 0) return fail(std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return fail(std::strerror(ENOTDIR));
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return fail(std::strerror(errno));
  return true;
}

void SetExitSnapshot(const std::string& path) {
  ExitSnapshot& s = TheExitSnapshot();
  s = ExitSnapshot{};
  s.path = path;
}

void WriteExitSnapshotNow() {
  ExitSnapshot& s = TheExitSnapshot();
  if (s.path.empty() || s.written) return;
  // What is waiting to be painted belongs to the last picture too.
  std::vector<Hwnd> tops;
  {
    std::lock_guard<std::mutex> lock(TreeMutex());
    for (const auto& w : TopLevelWindows()) tops.push_back(w);
  }
  for (Hwnd top : tops) UpdateWindow(top);
  PaintPendingNow();
  s.written = true;
  s.ok = WriteScreenPng(s.path, &s.error);
}

bool FlushExitSnapshot(std::string* error) {
  WriteExitSnapshotNow();
  ExitSnapshot& s = TheExitSnapshot();
  if (!s.ok && error) *error = s.error;
  return s.ok;
}

}  // namespace plat
