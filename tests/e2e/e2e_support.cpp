/*
 * Starts programs as child processes with their output going to files, and turns the way they end
 * into one number: the exit code, 128 + n for signal n, or -1 when the time runs out. Run and
 * Background share the same start and wait helpers; Run cleans up its files at once, while
 * Background keeps the process for later calls. Viewer puts a Background and orvalis-ctl together,
 * the one to hold the process, the other to wait for its window and close it. The remaining
 * helpers prepare registry text and count things in logs and replays.
 */
#include "e2e/e2e_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "protocol/orvalis_protocol.h"
#include "tools/touch/evemu_replay.h"

namespace e2e {

using testing_support::ReadFile;
using testing_support::WriteFile;

std::string Binary(const std::string& name) {
  return std::string(ORVALIS_BIN_DIR) + "/" + name;
}

std::string FindProgram(const std::string& name) {
  const char* path = getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  // `start` may equal the size once, for an empty last entry; after the last entry it is size + 1
  // and the loop ends.
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    // An empty PATH entry is skipped, not taken as the current directory.
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

namespace {

// A bare name means one of the built programs; PATH is not searched.
std::string ProgramPath(const std::string& program) {
  return program.find('/') == std::string::npos ? Binary(program) : program;
}

// The parent's environment with `changes` applied, built before the fork.
std::vector<std::string> ChildEnvironment(const EnvChanges& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    // For a bare "NAME" find gives npos and substr the whole string, so both forms of a change
    // compare by name. Either way the inherited entry is dropped; the loop below puts back only
    // those with a value.
    for (const std::string& c : changes) replaced = replaced || c.substr(0, c.find('=')) == name;
    if (!replaced) env.push_back(entry);
  }
  for (const std::string& c : changes) {
    if (c.find('=') != std::string::npos) env.push_back(c);
  }
  return env;
}

// The argument and environment arrays are complete before the fork, so the child need not allocate
// memory, which could hang on a lock that another thread of the parent held.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            const std::string& outPath, const std::string& errPath, const EnvChanges& changes) {
  std::vector<std::string> argvStrings;
  argvStrings.push_back(ProgramPath(program));
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<std::string> envStrings = ChildEnvironment(changes);
  std::vector<char*> argv, envp;
  // The arrays point into the strings, so both vectors of strings must stay unchanged until
  // execve.
  for (auto& s : argvStrings) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execve(argv[0], argv.data(), envp.data());
    // Reached only when execve fails. _exit skips the exit handlers and buffered output copied
    // from the test process; the test sees exit code 127.
    _exit(127);
  }
  return pid;
}

// Polls for the child's end; the tests never wait on time passing, only on the child.
int WaitChild(pid_t pid, int timeoutMs, int* status) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Success reaps the child, so its pid must not be waited for again. On a time-out the child is
    // left running and the caller has to deal with it.
    pid_t r = waitpid(pid, status, WNOHANG);
    if (r == pid) break;
    if (std::chrono::steady_clock::now() > deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(*status)) return WEXITSTATUS(*status);
  // SIGINT is 2 and gives 130, SIGTERM is 15 and gives 143, as in a shell.
  if (WIFSIGNALED(*status)) return 128 + WTERMSIG(*status);
  return -1;
}

// mkstemp leaves an empty file that reserves the name; Run derives its .out and .err from it and
// removes it last.
std::string TempPath(const std::string& suffix) {
  char pattern[] = "/tmp/orve2e.XXXXXX";
  int fd = mkstemp(pattern);
  if (fd >= 0) close(fd);
  return std::string(pattern) + suffix;
}

}  // namespace

ToolResult Run(const std::string& program, const std::vector<std::string>& args, int timeoutMs,
               const EnvChanges& env) {
  std::string base = TempPath("");
  std::string outPath = base + ".out", errPath = base + ".err";
  ToolResult result;
  pid_t pid = Spawn(program, args, outPath, errPath, env);
  int status = 0;
  result.exitCode = WaitChild(pid, timeoutMs, &status);
  if (result.exitCode == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  // Read once the child is gone; after a time-out this is what it wrote before it was killed.
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  unlink(base.c_str());
  return result;
}

Background::Background(const std::string& program, const std::vector<std::string>& args,
                       const std::string& outputDir, const EnvChanges& env) {
  // Without a slash rfind gives npos, and npos + 1 is 0: the whole name. Two runs of one program
  // need different output directories, or they write the same files.
  const std::string name = program.substr(program.rfind('/') + 1);
  outPath_ = outputDir + "/" + name + ".out";
  errPath_ = outputDir + "/" + name + ".err";
  pid_ = Spawn(program, args, outPath_, errPath_, env);
}

Background::~Background() {
  // -1 means that Wait has not reaped the child, so the pid is still its own; after that the
  // number may belong to another process.
  if (pid_ > 0 && status_ == -1) {
    kill(pid_, SIGKILL);
    int status;
    waitpid(pid_, &status, 0);
  }
}

int Background::Wait(int timeoutMs) {
  // A child can be reaped only once, so the code is kept for later calls. A time-out is not kept,
  // and Wait may be tried again.
  if (status_ != -1) return status_;
  int status = 0;
  int code = WaitChild(pid_, timeoutMs, &status);
  if (code != -1) {
    status_ = code;
    // Taken from the raw status, because a code of 143 can be an exit with 143 or a death by
    // SIGTERM.
    exited_ = WIFEXITED(status);
  }
  return code;
}

// Call it before Wait has returned the exit code; from then on the pid is no longer the child's.
void Background::Signal(int signal) {
  kill(pid_, signal);
}
std::string Background::Stdout() const {
  return ReadFile(outPath_);
}
std::string Background::Stderr() const {
  return ReadFile(errPath_);
}

Viewer::Viewer(const testing_support::TestDirs& dirs, std::vector<std::string> extra)
    : dir_(dirs.root() + "/..") {
  std::vector<std::string> args = {"--display", "headless",    "--root",
                                   dirs.root(), "--debug-log", dir_ + "/debug.log"};
  args.insert(args.end(), extra.begin(), extra.end());
  process_ = std::make_unique<Background>("orvalisview", args, dir_);
  // A failed start does not throw; the test has to ask Started().
  started_ = Ctl({"wait", "--timeout", "20"}).exitCode == 0;
}

// The result of the close command is not looked at: if the viewer stays open, Wait returns -1.
int Viewer::Close() {
  Ctl({"close"});
  return process_->Wait();
}

std::string Viewer::DebugLog() const {
  return ReadFile(dir_ + "/debug.log");
}

void SetRegistryValues(const testing_support::TestDirs& dirs,
                       const std::vector<std::pair<std::string, std::string>>& values) {
  // The key with these values; the program's start writes the defaults of the others.
  std::string file = ReadFile(dirs.RegistryFile());
  // An absent and an empty file are treated alike. The directory is set to access by its owner
  // only, whatever the umask.
  if (file.empty()) {
    std::filesystem::create_directories(dirs.root() + "/registry");
    std::filesystem::permissions(dirs.root() + "/registry", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    file = std::string("[HKEY_LOCAL_MACHINE\\") + kSettingsKeyName + "]\n";
  }
  for (const auto& [name, data] : values) {
    // The name becomes part of a pattern and the data part of a replacement format, so keep regex
    // characters out of the one and "$" out of the other. A value not found is added at the end,
    // under the last key of the file.
    std::regex line("\"" + name + "\"=[^\\n]*");
    std::string replacement = "\"" + name + "\"=" + data;
    if (std::regex_search(file, line))
      file = std::regex_replace(file, line, replacement);
    else
      file += replacement + "\n";
  }
  WriteFile(dirs.RegistryFile(), file);
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search goes on one character after each match, so overlapping ones count: "aa" is twice in
  // "aaa".
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

namespace {

// Adds up the contacts of each frame, so one finger present in ten frames counts as ten.
class ContactCounter : public touchtool::TouchSink {
 public:
  bool SendFrame(const TouchPoint*, std::uint32_t count, std::string*) override {
    contacts += count;
    return true;
  }
  bool SendBytes(std::uint32_t, std::string*) override { return true; }
  void Warn(const std::string&) override {}
  std::size_t contacts = 0;
};

}  // namespace

bool ReplayedContacts(const std::string& events, const std::string& desc, std::size_t* contacts,
                      std::string* error) {
  ContactCounter counter;
  touchtool::ReplayOptions options;
  options.screen = {800, 480};
  // On failure `contacts` keeps its old value.
  if (!touchtool::ReplayEvemuFile(events, desc, options, &counter, error)) return false;
  *contacts = counter.contacts;
  return true;
}

}  // namespace e2e
