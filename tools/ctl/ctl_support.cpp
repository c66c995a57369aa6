// Helpers shared by the commands of orvalis-ctl: the kept connection, error reports,
// number parsing and payload building.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/base/command_line.h"
#include "platform/base/error.h"
#include "tools/ctl/commands.h"

namespace ctl {

namespace {
plat::PortConnection& SharedConnection() {
  static plat::PortConnection connection;
  return connection;
}
}  // namespace

plat::PortConnection* CtlConnection(const std::string& className, plat::PortReply* failure) {
  plat::PortConnection& connection = SharedConnection();
  if (!connection.IsOpen() || connection.ClassName() != className) {
    plat::PortReply opened = connection.Open(className);
    if (opened.status != 0) {
      *failure = opened;
      return nullptr;
    }
  }
  return &connection;
}

plat::PortReply CtlCall(const std::string& className, plat::PortRequest type,
                        const std::vector<std::uint8_t>& payload) {
  plat::PortReply failure;
  plat::PortConnection* connection = CtlConnection(className, &failure);
  if (!connection) return failure;
  return connection->Call(type, payload.data(), payload.size());
}

int CtlReport(const char* command, const plat::PortReply& reply) {
  if (reply.status == 0) return kCtlOk;
  if (reply.status == plat::kErrorBusy)
    return CtlFail(command, "OrvalisView is busy: " + reply.text);
  return CtlFail(command, reply.text);
}

int CtlFail(const std::string& what, const std::string& why) {
  plat::PrintError(kProgram, what, why);
  return kCtlFailed;
}

int CtlUsageError(const char* command, const std::string& text) {
  return plat::PrintUsageError(kProgram, command, text);
}

bool ParseCtlUnsigned(const std::string& text, std::uint64_t max, std::uint64_t* value) {
  if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* digits = text.c_str() + (hex ? 2 : 0);
  if (*digits == '\0' || *digits == '-' || *digits == '+' || *digits == ' ') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(digits, &end, hex ? 16 : 10);
  if (errno != 0 || *end != '\0' || v > max) return false;
  *value = v;
  return true;
}

bool ParseCtlNumber(const std::string& text, std::int64_t min, std::int64_t max,
                    std::int64_t* value) {
  const bool negative = !text.empty() && text[0] == '-';
  std::uint64_t magnitude = 0;
  const std::uint64_t limit =
      negative ? static_cast<std::uint64_t>(INT64_MAX) + 1 : static_cast<std::uint64_t>(INT64_MAX);
  if (!ParseCtlUnsigned(negative ? text.substr(1) : text, limit, &magnitude)) return false;
  // Two's complement negation in unsigned arithmetic, so INT64_MIN needs no special case.
  const std::int64_t v =
      negative ? static_cast<std::int64_t>(~magnitude + 1) : static_cast<std::int64_t>(magnitude);
  if (v < min || v > max) return false;
  *value = v;
  return true;
}

void PutU8(std::vector<std::uint8_t>* out, std::uint8_t v) {
  out->push_back(v);
}
void PutU16(std::vector<std::uint8_t>* out, std::uint16_t v) {
  for (int i = 0; i < 2; ++i) out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU32(std::vector<std::uint8_t>* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU64(std::vector<std::uint8_t>* out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace ctl
