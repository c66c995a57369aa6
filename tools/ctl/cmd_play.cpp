// orvalis-ctl play: a script of orvalis-ctl commands. Runs of gesture lines are sent
// ahead of their replies; the first failure stops the script for real: nothing more is
// sent, the replies still in flight are read and counted, and a gesture session the
// script began is ended, so the window is never left inside it.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <thread>

#include "platform/base/command_line.h"
#include "platform/base/error.h"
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

std::string Where(const std::string& file, std::uint32_t line) {
  return file + ":" + std::to_string(line);
}

// One run of the script: where it is and whether it left the window inside a session.
struct Play {
  const std::string& cls;
  const std::string& file;
  std::uint32_t sessionLine = 0;  // the line of a BEGIN handled without its END yet; 0: none
  plat::GestureRecord last{};     // the last gesture handled, for an END in its place
  bool stopped = false;           // by SIGINT or SIGTERM: nothing more is sent
};

// Parsed before playing, so this cannot fail here.
plat::GestureRecord RecordOf(const PlayStep& step) {
  plat::GestureRecord record{};
  std::string error;
  const std::vector<std::string> args(step.args.begin() + 1, step.args.end());
  ParseGestureArgs(args, &record, &error);
  return record;
}

void NoteHandled(Play* play, const plat::GestureRecord& record, std::uint32_t line) {
  play->last = record;
  if (record.id == plat::kGidBegin) play->sessionLine = line;
  if (record.id == plat::kGidEnd) play->sessionLine = 0;
}

// Sends the gesture lines [first, end) with up to kPipelineDepth of them unanswered, and
// checks every reply in order. At a refused line nothing more is sent; the replies in
// flight are read, and the error says how many of those gestures the window handled.
int SendGestureRun(Play* play, const std::vector<PlayStep>& steps, std::size_t first,
                   std::size_t end) {
  plat::PortReply failure;
  plat::PortConnection* connection = CtlConnection(play->cls, &failure);
  if (!connection) return CtlFail(Where(play->file, steps[first].line), "gesture: " + failure.text);
  std::vector<plat::GestureRecord> records;
  records.reserve(end - first);
  for (std::size_t i = first; i < end; ++i) records.push_back(RecordOf(steps[i]));

  std::size_t sent = first, received = first;
  std::size_t failedAt = end;  // the first refused line
  bool sendFailed = false;
  std::size_t laterHandled = 0;
  for (;;) {
    for (; failedAt == end && sent < end && sent - received < kPipelineDepth; ++sent) {
      std::uint8_t payload[plat::kGestureRecordBytes];
      plat::EncodeGestureRecord(records[sent - first], payload);
      if (!connection->Send(plat::PortRequest::kGesture, payload, sizeof payload, &failure)) {
        failedAt = sent;
        sendFailed = true;
        break;
      }
    }
    if (received == sent) break;
    const plat::PortReply reply = connection->Receive(plat::PortRequest::kGesture);
    if (reply.status == static_cast<std::int32_t>(plat::kErrorCancelled)) {
      // Stopped by a signal: nothing more is sent, but the replies in flight are still
      // read (until a second signal), so that a session they began is known and ended.
      if (play->stopped) break;
      play->stopped = true;
      plat::ResumeAfterStop();
      if (failedAt == end) failedAt = sent;
      continue;
    }
    if (reply.status == 0) {
      NoteHandled(play, records[received - first], steps[received].line);
      if (failedAt != end) ++laterHandled;
    } else if (failedAt == end) {
      failedAt = received;
      failure = reply;
      // The program ended the session itself: there is none to end here.
      if (reply.status == static_cast<std::int32_t>(plat::kErrorOperationAborted))
        play->sessionLine = 0;
    }
    ++received;
    if (!connection->IsOpen()) break;
  }
  if (play->stopped) return plat::StopExitCode(kCtlFailed);
  if (failedAt == end) return kCtlOk;
  std::string why = "gesture: " + failure.text + "; script stopped";
  if (!sendFailed) {
    why += laterHandled == 0 ? ", no later gesture had been handled"
                             : ", " + std::to_string(laterHandled) + " later gesture" +
                                   (laterHandled == 1 ? " had" : "s had") + " already been handled";
  }
  return CtlFail(Where(play->file, steps[failedAt].line), why);
}

// Ends the session the script began and did not end, and says so.
void EndOpenSession(Play* play) {
  // A window that went away took its session with it.
  if (play->sessionLine == 0 || !plat::PortClassRunning(play->cls)) return;
  const std::string where = Where(play->file, play->sessionLine);
  plat::PortReply failure;
  plat::PortConnection* connection = CtlConnection(play->cls, &failure);
  if (connection != nullptr) {
    plat::GestureRecord end = play->last;
    end.id = plat::kGidEnd;
    end.flags = plat::kGfEnd;
    end.arguments = 0;
    std::uint8_t payload[plat::kGestureRecordBytes];
    plat::EncodeGestureRecord(end, payload);
    failure = connection->Call(plat::PortRequest::kGesture, payload, sizeof payload);
  }
  if (failure.status == 0) {
    plat::PrintWarning(kProgram, where + ": the session begun here was ended with an END");
  } else {
    CtlFail(where, "the session begun here could not be ended: " + failure.text);
  }
  play->sessionLine = 0;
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

int RunSteps(Play* play, const std::vector<PlayStep>& steps, bool* gestures) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const PlayStep& step = steps[i];
    if (step.delayMs > 0 && !plat::SleepUnlessStopped(step.delayMs))
      return plat::StopExitCode(kCtlFailed);
    if (step.args.empty()) continue;
    if (IsPipelined(step)) {
      std::size_t end = i + 1;
      while (end < steps.size() && IsPipelined(steps[end]) && steps[end].delayMs == 0) ++end;
      *gestures = true;
      const int rc = SendGestureRun(play, steps, i, end);
      if (rc != kCtlOk) return rc;
      i = end - 1;
      continue;
    }
    const int rc = RunCtlCommand(play->cls, step.args);
    if (rc != kCtlOk) {
      if (!plat::StopRequested())
        CtlFail(Where(play->file, step.line), step.args[0] + " failed, script stopped");
      return rc;
    }
  }
  return kCtlOk;
}

}  // namespace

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
    return CtlFail(Where(file, errorLine), error);
  Play play{cls, file};
  bool gestures = false;
  const int rc = RunSteps(&play, steps, &gestures);
  if (rc != kCtlOk) {
    // Stopped by a signal: the END below still waits for its reply, until a second one.
    if (plat::StopRequested()) plat::ResumeAfterStop();
    EndOpenSession(&play);
    return rc;
  }
  return gestures ? PrintHandled(cls) : kCtlOk;
}

}  // namespace ctl
