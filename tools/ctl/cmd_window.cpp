// The window commands of orvalis-ctl: wait, post, close, snapshot and text.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/base/byte_order.h"
#include "platform/base/command_line.h"
#include "platform/base/number_text.h"
#include "tools/ctl/commands.h"

namespace ctl {

namespace {

// The close command sends this through Post with both parameters 0, which gives the same payload
// as "post 0x0010".
constexpr std::uint32_t kCloseRequest = 0x0010;
// CmdWait uses this when no --timeout is given. The help text in command_table.cpp states the same
// 10 s as plain text, so change both together.
constexpr double kDefaultWaitSeconds = 10;
constexpr double kMaxWaitSeconds = 86400;

// A message parameter: any 64-bit pattern, written unsigned or as a negative number.
bool ParseWord(const std::string& text, std::uint64_t* value) {
  std::int64_t signedValue = 0;
  if (plat::ParseUnsignedNumber(text, UINT64_MAX, value)) return true;
  // Only text the unsigned parse refuses gets here. A negative number keeps its two's complement
  // bits, so "-1" is stored as 0xFFFFFFFFFFFFFFFF.
  if (!plat::ParseSignedNumber(text, INT64_MIN, INT64_MAX, &signedValue)) return false;
  *value = static_cast<std::uint64_t>(signedValue);
  return true;
}

bool ParseSeconds(const std::string& text, double* seconds) {
  // strtod converts nothing from an empty string and leaves end on the terminator, so without this
  // test "" would pass as 0 seconds.
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The test on *end refuses trailing text such as "5s". NaN compares false with both limits, so
  // it needs the isfinite test.
  if (*end != '\0' || !std::isfinite(v) || v < 0 || v > kMaxWaitSeconds) return false;
  *seconds = v;
  return true;
}

// Builds the 20-byte payload shared by CmdPost and CmdClose: 4 bytes of message, then 8 of w and 8
// of l, in that order.
int Post(const char* command, const std::string& cls, std::uint32_t message, std::uint64_t w,
         std::uint64_t l) {
  std::vector<std::uint8_t> payload;
  plat::AppendU32(&payload, message);
  plat::AppendU64(&payload, w);
  plat::AppendU64(&payload, l);
  return CtlReport(command, CtlCall(cls, plat::PortRequest::kPost, payload));
}

}  // namespace

// Opens a connection of its own instead of using CtlCall, because the time limit has to be passed
// to Open. If --timeout is repeated, the last one wins.
int CmdWait(const std::string& cls, const std::vector<std::string>& args) {
  double seconds = kDefaultWaitSeconds;
  plat::ArgReader reader(args);
  std::string value, error;
  while (reader.More()) {
    if (reader.Next() != "--timeout") return CtlUsageError("wait", "usage: wait [--timeout S]");
    if (!reader.Value("seconds", &value, &error)) return CtlUsageError("wait", error);
    if (!ParseSeconds(value, &seconds)) {
      return CtlUsageError("wait",
                           "--timeout needs seconds from 0 to 86400, not \"" + value + "\"");
    }
  }
  plat::PortConnection connection;
  // Rounds to whole milliseconds: 2.5 becomes 2500 and 0.0004 becomes 0. The 86400 s limit gives
  // at most 86400000, which fits 32 bits.
  const auto waitMs = static_cast<std::uint32_t>(std::llround(seconds * 1000));
  plat::PortReply reply = connection.Open(cls, waitMs);
  // The ping makes success mean that the window answered a request, not just that the connection
  // opened. If Open failed, its own reply is reported.
  if (reply.status == 0) reply = connection.Call(plat::PortRequest::kPing, nullptr, 0);
  return CtlReport("wait", reply);
}

int CmdPost(const std::string& cls, const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 3) return CtlUsageError("post", "usage: post MSG [W [L]]");
  // W and L stay 0 when they are left out.
  std::uint64_t message = 0, w = 0, l = 0;
  if (!plat::ParseUnsignedNumber(args[0], UINT32_MAX, &message)) {
    return CtlUsageError("post", "MSG must be a 32-bit number, not \"" + args[0] + "\"");
  }
  if (args.size() > 1 && !ParseWord(args[1], &w)) {
    return CtlUsageError("post", "W must be a 64-bit number, not \"" + args[1] + "\"");
  }
  if (args.size() > 2 && !ParseWord(args[2], &l)) {
    return CtlUsageError("post", "L must be a 64-bit number, not \"" + args[2] + "\"");
  }
  // The cast loses nothing, since the parse above limits MSG to UINT32_MAX.
  return Post("post", cls, static_cast<std::uint32_t>(message), w, l);
}

int CmdClose(const std::string& cls, const std::vector<std::string>& args) {
  if (!args.empty()) return CtlUsageError("close", "usage: close (no arguments)");
  return Post("close", cls, kCloseRequest, 0, 0);
}

int CmdSnapshot(const std::string& cls, const std::vector<std::string>& args) {
  bool clientOnly = false;
  std::string file, error;
  plat::ArgReader reader(args);
  // FILE and --client may come in either order. A second file name is wrong usage, as is a name
  // that starts with '-'; such a file can be given as "./-a.png".
  while (reader.More()) {
    const std::string arg = reader.Next();
    if (arg == "--client") {
      if (!reader.NoValue(&error)) return CtlUsageError("snapshot", error);
      clientOnly = true;
    } else if (file.empty() && !arg.empty() && arg[0] != '-') {
      file = arg;
    } else {
      return CtlUsageError("snapshot", "usage: snapshot [--client] FILE");
    }
  }
  if (file.empty()) return CtlUsageError("snapshot", "usage: snapshot [--client] FILE");
  // The program resolves nothing against its own working directory: send an absolute path.
  std::error_code failure;
  const std::filesystem::path absolute = std::filesystem::absolute(file, failure);
  // The error_code overload reports a failure here instead of throwing.
  if (failure) return CtlFail("snapshot " + file, failure.message());
  std::vector<std::uint8_t> payload;
  // The payload is one flag byte followed by the bytes of the path, with neither a length nor a
  // terminator.
  plat::AppendU8(&payload, clientOnly ? 1 : 0);
  // Normalizing works on the text alone: "/a/b/../c.png" becomes "/a/c.png" without a look at the
  // disk.
  const std::string path = absolute.lexically_normal().string();
  payload.insert(payload.end(), path.begin(), path.end());
  return CtlReport("snapshot", CtlCall(cls, plat::PortRequest::kSnapshot, payload));
}

int CmdText(const std::string& cls, const std::vector<std::string>& args) {
  if (args.size() != 1) return CtlUsageError("text", "usage: text ID");
  std::int64_t id = 0;
  if (!plat::ParseSignedNumber(args[0], INT32_MIN, INT32_MAX, &id)) {
    return CtlUsageError("text", "ID must be a 32-bit number, not \"" + args[0] + "\"");
  }
  std::vector<std::uint8_t> payload;
  // A negative ID is sent as its 32-bit pattern, so -1 goes out as 0xFFFFFFFF.
  plat::AppendU32(&payload, static_cast<std::uint32_t>(id));
  const plat::PortReply reply = CtlCall(cls, plat::PortRequest::kGetText, payload);
  if (reply.status != 0) return CtlReport("text", reply);
  std::fwrite(reply.text.data(), 1, reply.text.size(), stdout);
  // Ends the output with a newline without doubling one the text already has; an empty text prints
  // an empty line.
  if (reply.text.empty() || reply.text.back() != '\n') std::fputc('\n', stdout);
  // Output is buffered, so a failed write may only show at the flush, which then turns the exit
  // code into 1.
  return std::fflush(stdout) == 0 ? kCtlOk : kCtlFailed;
}

}  // namespace ctl
