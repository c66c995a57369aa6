// A TouchSink that keeps every message it is sent, and a text form of a message that
// names every field, for comparing the messages of two sources one by one.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "tools/touch/touch_sink.h"

namespace testing_support {

inline std::string MessageText(const TouchPoint* points, std::uint32_t count) {
  std::string text;
  char field[192];
  for (std::uint32_t i = 0; i < count; ++i) {
    const TouchPoint& p = points[i];
    std::snprintf(field, sizeof field,
                  "%sx=%d,y=%d,id=%u,flags=%#x,mask=%#x,cx=%u,cy=%u,time=%u,src=%#x", i ? " " : "",
                  p.x, p.y, p.dwID, p.dwFlags, p.dwMask, p.cxContact, p.cyContact, p.dwTime,
                  p.hSource);
    text += field;
  }
  return text;
}

class RecordingSink : public touchtool::TouchSink {
 public:
  bool SendFrame(const TouchPoint* points, std::uint32_t count, std::string*) override {
    messages.push_back(MessageText(points, count));
    return true;
  }
  bool SendBytes(std::uint32_t size, std::string*) override {
    messages.push_back("bytes " + std::to_string(size));
    return true;
  }
  void Warn(const std::string& text) override { warnings.push_back(text); }

  std::vector<std::string> messages;
  std::vector<std::string> warnings;
};

}  // namespace testing_support
