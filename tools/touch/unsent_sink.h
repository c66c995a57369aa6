// Where the frames go when nothing is sent to OrvalisView (a recording run, --check):
// nowhere. The sources still need a sink to hand their frames to.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>

#include "tools/touch/touch_sink.h"

namespace touchtool {

class UnsentSink : public TouchSink {
 public:
  // Warnings go to `err`; null drops them too.
  explicit UnsentSink(std::ostream* err) : err_(err) {}

  bool SendFrame(const TouchPoint*, std::uint32_t, std::string*) override { return true; }
  bool SendBytes(std::uint32_t, std::string*) override { return true; }
  void Warn(const std::string& text) override;

 private:
  std::ostream* err_;
};

}  // namespace touchtool
