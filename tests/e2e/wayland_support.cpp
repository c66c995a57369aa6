/*
 * Runs weston as a child process inside an X server and tells clients how to connect to it. The
 * constructor makes a private runtime directory, writes the configuration, starts the compositor
 * and polls for its socket; a step that fails leaves its reason in error_, which is what Started()
 * tests. The compositor and its clients must get the same socket name and runtime directory.
 */
#include "e2e/wayland_support.h"

#include <signal.h>
#include <sys/stat.h>

namespace e2e {
namespace {

constexpr const char* kSocket = "orvalis-wayland";

// No panel (it would lie over windows), a plain background, no screen lock, no idling.
constexpr const char* kWestonIni =
    "[core]\n"
    "idle-time=0\n"
    "[shell]\n"
    "panel-position=none\n"
    "background-color=0xff202020\n"
    "locking=false\n";

}  // namespace

Weston::Weston(const XServer& server, int width, int height, const std::string& dir)
    : runtimeDir_(dir + "/xdg-runtime") {
  const std::string weston = FindProgram("weston");
  if (weston.empty()) {
    error_ =
        "weston is not on PATH: install the Debian package weston (scripts/deps.sh installs "
        "it); the tests on a Wayland compositor cannot run without it";
    return;
  }
  // mkdir also fails when the directory exists, so a second Weston on the same `dir` stops here.
  if (mkdir(runtimeDir_.c_str(), 0700) != 0) {
    error_ = "cannot make the runtime directory " + runtimeDir_;
    return;
  }
  const std::string config = dir + "/weston.ini";
  testing_support::WriteFile(config, kWestonIni);
  process_ = std::make_unique<Background>(
      weston,
      std::vector<std::string>{
          "--backend=x11-backend.so", "--use-pixman", "--shell=desktop-shell.so",
          "--config=" + config, std::string("--socket=") + kSocket,
          "--width=" + std::to_string(width), "--height=" + std::to_string(height)},
      dir,
      EnvChanges{"DISPLAY=" + server.display(), "XDG_RUNTIME_DIR=" + runtimeDir_, "WAYLAND_DISPLAY",
                 "WAYLAND_SOCKET"});
  // The socket appears once the compositor is ready for clients.
  const std::string socket = runtimeDir_ + "/" + kSocket;
  bool ended = false;
  const bool ready = WaitUntil([&] {
    struct stat st;
    if (stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return true;
    // Anything but -1 means the process is over, so a weston that dies early ends the poll without
    // using up the deadline.
    ended = process_->Wait(0) != -1;
    return ended;
  });
  if (!ready || ended) {
    error_ = std::string("weston ") + (ended ? "ended" : "made no socket within 20 s") + ": " +
             process_->Stderr();
  }
}

Weston::~Weston() {
  if (!process_) return;
  process_->Signal(SIGTERM);
  process_->Wait(kDisplayDeadlineMs);
}

// A WAYLAND_DISPLAY without a slash is looked up in XDG_RUNTIME_DIR, so a client needs both.
EnvChanges Weston::ClientEnv() const {
  return {std::string("WAYLAND_DISPLAY=") + kSocket, "XDG_RUNTIME_DIR=" + runtimeDir_, "DISPLAY"};
}

}  // namespace e2e
