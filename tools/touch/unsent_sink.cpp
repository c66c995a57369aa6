/*
 * Writes a warning line to the stream given at construction, if there is one.
 */
#include "tools/touch/unsent_sink.h"

#include "platform/base/command_line.h"
#include "tools/touch/touch_tool.h"

namespace touchtool {

void UnsentSink::Warn(const std::string& text) {
  if (err_) *err_ << plat::WarningLine(kProgram, text);
}

}  // namespace touchtool
