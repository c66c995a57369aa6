// A Wayland compositor for end-to-end tests: weston nested in an X server (its X11
// backend with the pixman renderer), so that real X input reaches Wayland clients through
// the compositor's seat, and the X screen shows what the compositor shows.
#pragma once
#include <memory>
#include <string>

#include "e2e/e2e_support.h"
#include "e2e/x11_support.h"

namespace e2e {

class Weston {
 public:
  // An output of width x height in the X server's top-left corner; its socket and the
  // private runtime directory (0700) live under `dir`.
  Weston(const XServer& server, int width, int height, const std::string& dir);
  ~Weston();  // SIGTERM: weston ends its helper clients and removes its socket
  Weston(const Weston&) = delete;
  Weston& operator=(const Weston&) = delete;

  bool Started() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // What a client's environment needs to reach this compositor, and only it.
  EnvChanges ClientEnv() const;

 private:
  std::string runtimeDir_, error_;
  std::unique_ptr<Background> process_;
};

}  // namespace e2e
