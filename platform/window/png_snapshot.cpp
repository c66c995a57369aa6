// PNG pictures of the composed screen and of one window's client area.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/output_file.h"
#include "platform/window/painting.h"
#include "platform/window/screen_composer.h"
#include "platform/window/surface_copy.h"
#include "platform/window/window.h"
#include "platform/window/window_system.h"
#include "platform/window/window_tree.h"

namespace plat {
namespace {

// Cairo calls this repeatedly with successive pieces of the PNG; `file` is the OutputFile that
// WritePng passes in.
cairo_status_t WriteToFile(void* file, const unsigned char* data, unsigned int length) {
  const bool ok = static_cast<OutputFile*>(file)->Write(
      std::string_view(reinterpret_cast<const char*>(data), length));
  return ok ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

bool WritePng(cairo_surface_t* surface, const std::string& path, std::string* error) {
  OutputFile file;
  std::string why;
  if (file.Open(path, &why)) {
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface, WriteToFile, &file);
    // Only cairo's own failures return here, with cairo's text. A write error goes on to Commit,
    // which must then fail and supply the reason in `why`.
    if (status != CAIRO_STATUS_SUCCESS && status != CAIRO_STATUS_WRITE_ERROR) {
      if (error) *error = "cannot write " + path + ": " + cairo_status_to_string(status);
      return false;
    }
    if (file.Commit(&why)) return true;
  }
  if (error) *error = "cannot write " + why;
  return false;
}

}  // namespace

bool WriteScreenPng(const std::string& path, std::string* error) {
  PaintPendingNow();  // the picture shows everything handled before it
  cairo_surface_t* screen = ComposeScreen();
  if (!screen) {
    if (error) *error = "cannot write " + path + ": the display is not open";
    return false;
  }
  // The composed screen is not released here, unlike the picture WriteClientPng makes for itself.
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
  // Painting runs window procedures, so it comes before the client size is read and before the
  // tree mutex is taken.
  PaintPendingNow();
  const FrameMetrics& f = w->frame;
  if (f.clientWidth <= 0 || f.clientHeight <= 0) {
    if (error) *error = "cannot write " + path + ": the window's client area is empty";
    return false;
  }
  SurfacePtr picture(cairo_image_surface_create(CAIRO_FORMAT_RGB24, f.clientWidth, f.clientHeight));
  // Cairo returns a surface object even on failure, so the status is tested and not the pointer.
  if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS) {
    if (error) *error = "cannot write " + path + ": out of memory";
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(TreeMutex());
    // The negative offsets bring the client origin to (0, 0): with clientLeft 2 and clientTop 26
    // the window is placed at (-2, -26), and its caption falls outside the area.
    ComposeWindowTree(picture.get(), *w, -f.clientLeft, -f.clientTop,
                      Area{0, 0, f.clientWidth, f.clientHeight});
  }
  return WritePng(picture.get(), path, error);
}

namespace {
struct ExitSnapshot {
  std::string path;
  bool written = false;
  // Starts true so that FlushExitSnapshot reports success when no picture was asked for.
  bool ok = true;
  std::string error;
};
ExitSnapshot& TheExitSnapshot() {
  static ExitSnapshot snapshot;
  return snapshot;
}
}  // namespace

// Tests whether the path looks writable without creating anything, so the later write can still
// fail. `error` must not be null here.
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
  // Only a missing name goes on to the folder test; a missing folder also gives ENOENT and is
  // reported there.
  if (errno != ENOENT) return fail(std::strerror(errno));
  const std::size_t slash = path.rfind('/');
  // "out/a.png" gives "out", "/a.png" gives "/" and "a.png" gives ".".
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  if (::stat(folder.c_str(), &st) != 0) return fail(std::strerror(errno));
  if (!S_ISDIR(st.st_mode)) return fail(std::strerror(ENOTDIR));
  // Creating a file takes both write and search permission on its folder.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return fail(std::strerror(errno));
  return true;
}

void SetExitSnapshot(const std::string& path) {
  ExitSnapshot& s = TheExitSnapshot();
  // Clears the earlier result as well, so a new path gets its own picture; an empty path turns the
  // snapshot off.
  s = ExitSnapshot{};
  s.path = path;
}

void WriteExitSnapshotNow() {
  ExitSnapshot& s = TheExitSnapshot();
  if (s.path.empty() || s.written) return;
  // What is waiting to be painted belongs to the last picture too.
  std::vector<Hwnd> tops;
  {
    // The handles are copied so that the mutex is free while UpdateWindow runs window procedures.
    // A window destroyed meanwhile just fails its lookup.
    std::lock_guard<std::mutex> lock(TreeMutex());
    for (const auto& w : TopLevelWindows()) tops.push_back(w);
  }
  for (Hwnd top : tops) UpdateWindow(top);
  PaintPendingNow();
  // Set before the write, which paints and so may run procedures that come back here. It also
  // means a failed picture is not tried again.
  s.written = true;
  s.ok = WriteScreenPng(s.path, &s.error);
}

// Takes the picture if that has not happened yet; later calls return the stored result.
bool FlushExitSnapshot(std::string* error) {
  WriteExitSnapshotNow();
  ExitSnapshot& s = TheExitSnapshot();
  if (!s.ok && error) *error = s.error;
  return s.ok;
}

}  // namespace plat
