// orvalis-ctl gesture and play.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <thread>

#include "platform/base/number_text.h"
#include "platform/base/regular_file.h"
#include "platform/base/stop_request.h"
#include "platform/gesture/gesture_wire.h"
#include "tools/ctl/commands.h"
#include "tools/ctl/gesture_args.h"
#include "tools/ctl/play_script.h"

namespace ctl {

namespace {

bool CheckLine(const std::vector<std::string>& args, std::string* error) {
  std::size_t count = 0;
  const CtlCommand* commands = CtlCommands(&count);
  return CheckPlayLine(commands, count, args, error);
}

// Gesture lines kept in flight, sent before the replies to the earlier ones came back.
// The program answers a gesture once its window has handled it, and reads at most 64 of
// one connection per batch; twice that keeps the next batch waiting while it handles one.
constexpr std::size_t kPipelineDepth = 128;

bool IsPipelined(const PlayStep& step) {
  return !step.args.empty() && step.args[0] == "gesture";
}

// Sends the gesture lines [first, end) with up to kPipelineDepth of them unanswered, and
// checks every reply in order. Returns the exit code; on a refused line, names it and
// sends nothing more.
int SendGestureRun(const std::string& cls, const std::string& file,
                   const std::vector<PlayStep>& steps, std::size_t first, std::size_t end) {
  plat::PortReply failure;
  plat::PortConnection* connection = CtlConnection(cls, &failure);
  if (!connection) return CtlReport("gesture", failure);
  std::size_t sent = first;
  std::size_t received = first;
  int rc = kCtlOk;
  for (;;) {
    for (; rc == kCtlOk && sent < end && sent - received < kPipelineDepth; ++sent) {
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
    if (received == sent) break;
    const plat::PortReply reply = connection->Receive(plat::PortRequest::kGesture);
    if (rc == kCtlOk && reply.status != 0) {
      rc = CtlReport("gesture", reply);
      if (!plat::StopRequested())
        CtlFail(file + ":" + std::to_string(steps[received].line),
                "gesture failed, script stopped");
    }
    ++received;
    if (!connection->IsOpen()) break;
  }
  return rc;
}

// The value of `key=` in a reply text of space-separated fields.
bool ReplyField(const std::string& text, const std::string& key, std::uint64_t* value) {
  const std::string prefix = key + "=";
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t stop = text.find(' ', at);
    if (stop == std::string::npos) stop = text.size();
    const std::string_view field(text.data() + at, stop - at);
    if (field.substr(0, prefix.size()) == prefix)
      return plat::ParseUnsignedNumber(field.substr(prefix.size()), UINT64_MAX, value);
    at = stop + 1;
  }
  return false;
}

// Prints what the program says it handled of this connection's gestures, and how fast:
// its own count and clock, not the time the replies took to come back here.
int PrintHandled(const std::string& cls) {
  const plat::PortReply reply = CtlCall(cls, plat::PortRequest::kPing, {});
  if (reply.status != 0) return CtlReport("play: gestures handled", reply);
  std::uint64_t handled = 0, us = 0;
  if (!ReplyField(reply.text, "handled", &handled) || !ReplyField(reply.text, "us", &us))
    return CtlFail("play: gestures handled", "unexpected reply \"" + reply.text + "\"");
  std::printf("play: %llu gestures handled in %.1f ms", static_cast<unsigned long long>(handled),
              static_cast<double>(us) / 1000.0);
  if (us > 0)
    std::printf(" (%.0f handled/s)", static_cast<double>(handled) * 1e6 / static_cast<double>(us));
  std::printf("\n");
  return kCtlOk;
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
  // A regular file only, read without blocking and within the text caps.
  if (plat::ReadRegularFile(file, {plat::kTextFileCap, plat::kTextLineCap}, &contents,
                            &readError) != 0)
    return CtlFail("play", readError);

  std::vector<PlayStep> steps;
  std::uint32_t errorLine = 0;
  std::string error;
  if (!ParsePlayScript(contents, &CheckLine, &steps, &errorLine, &error))
    return CtlFail(file + ":" + std::to_string(errorLine), error);
  bool gestures = false;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const PlayStep& step = steps[i];
    if (step.delayMs > 0 && !plat::SleepUnlessStopped(step.delayMs))
      return plat::StopExitCode(kCtlFailed);
    if (step.args.empty()) continue;
    if (IsPipelined(step)) {
      std::size_t end = i + 1;
      while (end < steps.size() && IsPipelined(steps[end]) && steps[end].delayMs == 0) ++end;
      gestures = true;
      int rc = SendGestureRun(cls, file, steps, i, end);
      if (rc != kCtlOk) return rc;
      i = end - 1;
      continue;
    }
    int rc = RunCtlCommand(cls, step.args);
    if (rc != kCtlOk) {
      if (!plat::StopRequested())
        CtlFail(file + ":" + std::to_string(step.line), step.args[0] + " failed, script stopped");
      return rc;
    }
  }
  return gestures ? PrintHandled(cls) : kCtlOk;
}

}  // namespace ctl
