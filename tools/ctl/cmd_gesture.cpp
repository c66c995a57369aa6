// orvalis-ctl gesture and play.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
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

// Lines of a script that can go out before the replies to the earlier ones came back.
constexpr std::size_t kPipelineDepth = 32;

bool IsPipelined(const PlayStep& step) {
  return !step.args.empty() && step.args[0] == "gesture";
}

// Sends the gesture lines [first, end) without waiting for each reply, so that the
// program handles them in batches and paints once per batch, then checks every reply in
// order. Returns the exit code; on a refused line, names it.
int SendGestureRun(const std::string& cls, const std::string& file,
                   const std::vector<PlayStep>& steps, std::size_t first, std::size_t end) {
  plat::PortReply failure;
  plat::PortConnection* connection = CtlConnection(cls, &failure);
  if (!connection) return CtlReport("gesture", failure);
  std::size_t sent = first;
  int rc = kCtlOk;
  for (; sent < end; ++sent) {
    plat::GestureRecord record{};
    std::string error;
    const std::vector<std::string> args(steps[sent].args.begin() + 1, steps[sent].args.end());
    if (!ParseGestureArgs(args, &record, &error)) {
      rc = CtlUsageError("gesture", error);  // checked before playing: cannot happen
      break;
    }
    std::uint8_t payload[plat::kGestureRecordBytes];
    plat::EncodeGestureRecord(record, payload);
    if (!connection->Send(plat::PortRequest::kGesture, payload, sizeof payload, &failure)) {
      rc = CtlReport("gesture", failure);
      break;
    }
  }
  for (std::size_t i = first; i < sent; ++i) {
    const plat::PortReply reply = connection->Receive(plat::PortRequest::kGesture);
    if (rc == kCtlOk && reply.status != 0) {
      rc = CtlReport("gesture", reply);
      CtlFail("play " + file + " line " + std::to_string(steps[i].line),
              "gesture failed, script stopped");
    }
    if (!connection->IsOpen()) break;
  }
  return rc;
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
  if (!ReadScript(file, &contents, &readError))
    return CtlFail("play: cannot read " + file, readError);

  std::vector<PlayStep> steps;
  std::uint32_t errorLine = 0;
  std::string error;
  if (!ParsePlayScript(contents, &CheckLine, &steps, &errorLine, &error))
    return CtlFail("play " + file + " line " + std::to_string(errorLine), error);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const PlayStep& step = steps[i];
    if (step.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(step.delayMs));
    if (step.args.empty()) continue;
    if (IsPipelined(step)) {
      std::size_t end = i + 1;
      while (end < steps.size() && end - i < kPipelineDepth && IsPipelined(steps[end]) &&
             steps[end].delayMs == 0)
        ++end;
      int rc = SendGestureRun(cls, file, steps, i, end);
      if (rc != kCtlOk) return rc;
      i = end - 1;
      continue;
    }
    int rc = RunCtlCommand(cls, step.args);
    if (rc != kCtlOk) {
      CtlFail("play " + file + " line " + std::to_string(step.line),
              step.args[0] + " failed, script stopped");
      return rc;
    }
  }
  return kCtlOk;
}

}  // namespace ctl
