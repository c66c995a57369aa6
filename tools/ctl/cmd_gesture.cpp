// orvalis-ctl gesture and play.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <thread>

#include "platform/gesture/gesture_wire.h"
#include "tools/ctl/commands.h"
#include "tools/ctl/gesture_args.h"
#include "tools/ctl/play_script.h"

namespace ctl {

namespace {

bool ReadScript(const std::string& path, std::string* contents, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = std::strerror(errno);
    return false;
  }
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) contents->append(buffer, n);
  bool failed = std::ferror(f) != 0;
  int err = errno;
  std::fclose(f);
  if (failed) *error = std::strerror(err);
  return !failed;
}

bool CheckLine(const std::vector<std::string>& args, std::string* error) {
  std::size_t count = 0;
  const CtlCommand* commands = CtlCommands(&count);
  return CheckPlayLine(commands, count, args, error);
}

}  // namespace

int CmdGesture(const std::string& cls, const std::vector<std::string>& args) {
  plat::GestureRecord record{};
  std::string error;
  if (!ParseGestureArgs(args, &record, &error)) return CtlUsageError("gesture", error);
  std::vector<std::uint8_t> payload(plat::kGestureRecordBytes);
  plat::EncodeGestureRecord(record, payload.data());
  return CtlReport("gesture", CtlCall(cls, plat::PortRequest::kGesture, payload));
}

int CmdPlay(const std::string& cls, const std::vector<std::string>& args) {
  if (args.size() != 1) return CtlUsageError("play", "needs exactly one FILE");
  const std::string& file = args[0];
  std::string contents;
  std::string readError;
  if (!ReadScript(file, &contents, &readError)) {
    std::cerr << "orvalis-ctl: play: cannot read " << file << ": " << readError << "\n";
    return kCtlFailed;
  }

  std::vector<PlayStep> steps;
  std::uint32_t errorLine = 0;
  std::string error;
  if (!ParsePlayScript(contents, &CheckLine, &steps, &errorLine, &error)) {
    std::cerr << "orvalis-ctl: play: " << file << " line " << errorLine << ": " << error << "\n";
    return kCtlFailed;
  }
  for (const PlayStep& step : steps) {
    if (step.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(step.delayMs));
    if (step.args.empty()) continue;
    int rc = RunCtlCommand(cls, step.args);
    if (rc != kCtlOk) {
      std::cerr << "orvalis-ctl: play: " << file << " line " << step.line << ": " << step.args[0]
                << " failed, script stopped\n";
      return rc;
    }
  }
  return kCtlOk;
}

}  // namespace ctl
