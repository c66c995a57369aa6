// orvalis-touch describe: the device as its description declares it, from a live device
// or a recording, like evemu-describe.
#include "tools/touch/check_command.h"
#include "tools/touch/commands/subcommand.h"
#include "tools/touch/touch_source.h"
#include "tools/touch/touch_tool.h"

namespace touchtool {

std::span<const OptionTable> DescribeTables() {
  static const OptionTable tables[] = {CommonOptions(), SourceOptions()};
  return tables;
}

int RunDescribeCommand(const ToolOptions& options, const ToolIo& io) {
  TouchSource source;
  if (const int code = source.Open(options, io.err); code != kExitOk) return code;
  return RunDescribe(source, io.out, io.err);
}

}  // namespace touchtool
