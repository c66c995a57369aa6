// Running the real programs for end-to-end tests: orvalisview headless in the
// background, the tools in the foreground, each with a private device root and namespace
// directory (TestDirs) and its output captured in files.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "support/test_env.h"

namespace e2e {

std::string Binary(const std::string& name);  // build/<name>
// A system program found on PATH (its full path), or "" when there is none.
std::string FindProgram(const std::string& name);

// Changes to a child's environment: "NAME=VALUE" sets, a bare "NAME" removes.
using EnvChanges = std::vector<std::string>;

struct ToolResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};
// Runs a program to its end (at most `timeoutMs`; killed after that, exit code -1).
// `program` is one of ours (build/<program>) or, given with a slash, that file.
ToolResult Run(const std::string& program, const std::vector<std::string>& args,
               int timeoutMs = 20000, const EnvChanges& env = {});
inline ToolResult Ctl(const std::vector<std::string>& args) {
  return Run("orvalis-ctl", args);
}

// One orvalisview (or other program) in the background.
class Background {
 public:
  Background(const std::string& program, const std::vector<std::string>& args,
             const std::string& outputDir, const EnvChanges& env = {});
  ~Background();  // kills it if still running
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  // Waits for the exit (at most timeoutMs); returns the exit code, or -1 on a time-out,
  // 128 + n when killed by signal n.
  int Wait(int timeoutMs = 20000);
  void Signal(int signal);
  // After Wait: whether the program ended by itself (exit), not killed by a signal.
  bool ExitedByItself() const { return exited_; }
  pid_t pid() const { return pid_; }
  std::string Stdout() const;
  std::string Stderr() const;

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  bool exited_ = false;
  std::string outPath_, errPath_;
};

// orvalisview --display headless --debug-log <dir>/debug.log plus `extra`, then waits
// until its window exists (orvalis-ctl wait).
class Viewer {
 public:
  explicit Viewer(const testing_support::TestDirs& dirs, std::vector<std::string> extra = {});
  bool Started() const { return started_; }
  int Close();  // orvalis-ctl close, then the exit code
  std::string DebugLog() const;
  Background& process() { return *process_; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::unique_ptr<Background> process_;
  bool started_ = false;
};

// Sets these values (name, "dword:..." or "\"text\"") in the registry file, which is
// made with the settings key when there is none yet.
void SetRegistryValues(const testing_support::TestDirs& dirs,
                       const std::vector<std::pair<std::string, std::string>>& values);

// The occurrences of `what` in `text` (a log's lines of one kind).
std::size_t Count(const std::string& text, const std::string& what);

// The contacts, over all its messages, that orvalis-touch's replay makes of the evemu
// recording `events` (described by `desc`) on an 800 x 480 screen; false with the reason
// when it cannot be replayed.
bool ReplayedContacts(const std::string& events, const std::string& desc, std::size_t* contacts,
                      std::string* error);

}  // namespace e2e
