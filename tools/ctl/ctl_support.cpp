// Helpers shared by the commands of orvalis-ctl: the kept connection and error reports.
#include <memory>

#include "platform/base/command_line.h"
#include "platform/base/error.h"
#include "platform/base/stop_request.h"
#include "tools/ctl/commands.h"

namespace ctl {

namespace {
// Built on first use and kept until the process exits. Callers get a borrowed pointer to it and
// must not delete it.
plat::PortConnection& SharedConnection() {
  static plat::PortConnection connection;
  return connection;
}
}  // namespace

plat::PortConnection* CtlConnection(const std::string& className, plat::PortReply* failure) {
  plat::PortConnection& connection = SharedConnection();
  // One connection serves all class names, so asking for another name reopens it, and a pointer
  // from an earlier call then talks to the new class. *failure is written only when Open fails.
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

// Maps a reply to an exit code. Cancellation is tested before the other failures because it must
// end without an error line.
int CtlReport(const char* command, const plat::PortReply& reply) {
  if (reply.status == 0) return kCtlOk;
  // Stopped by SIGINT or SIGTERM: the shell's code for the signal, no error line.
  if (reply.status == static_cast<std::int32_t>(plat::kErrorCancelled))
    return plat::StopExitCode(kCtlFailed);
  // Busy gets a prefix of its own, so the user can tell it from a refused request.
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

}  // namespace ctl
