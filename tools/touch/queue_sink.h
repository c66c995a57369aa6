// The real output of orvalis-touch: messages into the named queue "TouchInput" (write
// side), and with --gestures every frame also to OrvalisView's gesture engine.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/port/port.h"
#include "tools/touch/touch_sink.h"

namespace touchtool {

// How long a write waits for room in a full queue before it gives up (and says so).
constexpr std::uint32_t kQueueWriteTimeoutMs = 5000;

class QueueSink : public TouchSink {
 public:
  // `gestureClass` empty: no gesture frames. Warnings go to `err`.
  QueueSink(std::string gestureClass, std::ostream* err);
  ~QueueSink() override;
  QueueSink(const QueueSink&) = delete;
  QueueSink& operator=(const QueueSink&) = delete;

  // Creates or opens "TouchInput". False with a reason.
  bool Open(std::string* error);
  // Closes the queue and returns how many messages no one read. When this side created
  // the queue (no reader held it before), a reader gets a moment to take what waits;
  // what is left then goes with the queue. A queue someone else holds keeps its
  // messages for its reader: 0.
  std::uint32_t Close();

  bool SendFrame(const TouchPoint* points, std::uint32_t count, std::string* error) override;
  bool SendBytes(std::uint32_t size, std::string* error) override;
  void Warn(const std::string& text) override;

  std::uint64_t messagesSent() const { return messages_; }

 private:
  bool Write(const void* data, std::uint32_t size, std::string* error);

  std::string gestureClass_;
  std::ostream* err_;
  plat::Handle queue_ = plat::kNoHandle;
  bool createdQueue_ = false;  // no one held "TouchInput" before us
  std::uint64_t messages_ = 0;
  plat::PortConnection gestureConnection_;  // kept open for the whole replay
};

}  // namespace touchtool
