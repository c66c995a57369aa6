#include "tools/touch/queue_sink.h"

#include <chrono>
#include <thread>

#include "platform/base/command_line.h"
#include "platform/base/error.h"
#include "platform/kernel/kernel.h"
#include "platform/queue/message_queue.h"
#include "protocol/orvalis_protocol.h"
#include "tools/touch/gesture_forward.h"
#include "tools/touch/touch_tool.h"

namespace touchtool {

namespace {

constexpr plat::QueueOptions kWriterOptions = {sizeof(plat::QueueOptions), 0, kTouchQueueCapacity,
                                               kTouchMessageMax, kTouchQueueWriteAccess};
constexpr int kUnreadWaitMs = 1000;  // at exit, time given to a reader to catch up

// The queue's name as messages quote it.
std::string QueueText() {
  return "\"" + std::string(kTouchQueueName) + "\"";
}

}  // namespace

QueueSink::QueueSink(std::string gestureClass, std::ostream* err)
    : gestureClass_(std::move(gestureClass)), err_(err) {}

QueueSink::~QueueSink() {
  Close();
}

bool QueueSink::Open(std::string* error) {
  queue_ = plat::CreateMsgQueue(kTouchQueueNameW.text, &kWriterOptions);
  if (queue_ == plat::kNoHandle) {
    *error = "cannot open the message queue " + QueueText() + ": " +
             plat::ErrorText(plat::GetLastError());
    return false;
  }
  createdQueue_ = plat::GetLastError() != plat::kErrorAlreadyExists;
  return true;
}

std::uint32_t QueueSink::Close() {
  if (queue_ == plat::kNoHandle) return 0;
  // A queue lives only while someone holds it: what no reader took goes with us.
  for (int waited = 0; createdQueue_ && plat::MsgQueueCount(queue_) != 0 && waited < kUnreadWaitMs;
       waited += 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::uint32_t unread = createdQueue_ ? plat::MsgQueueCount(queue_) : 0;
  plat::CloseHandle(queue_);
  queue_ = plat::kNoHandle;
  return unread;
}

bool QueueSink::Write(const void* data, std::uint32_t size, std::string* error) {
  if (!plat::WriteMsgQueue(queue_, data, size, kQueueWriteTimeoutMs, 0)) {
    const std::uint32_t code = plat::GetLastError();
    if (code == plat::kErrorTimeout) {
      *error = QueueText() + " stayed full for " + std::to_string(kQueueWriteTimeoutMs / 1000) +
               " s: nothing reads it";
    } else {
      *error = "cannot write a message of " + std::to_string(size) + " bytes to " + QueueText() +
               ": " + plat::ErrorText(code);
    }
    return false;
  }
  ++messages_;
  return true;
}

bool QueueSink::SendFrame(const TouchPoint* points, std::uint32_t count, std::string* error) {
  if (!Write(points, count * static_cast<std::uint32_t>(sizeof(TouchPoint)), error)) return false;
  if (gestureClass_.empty()) return true;
  // The gestures made of this frame name its message: OrvalisView draws the message's
  // contacts before it handles them.
  const std::uint32_t sequence = plat::MsgQueueWriteCount(queue_);
  std::string ended;
  if (!ForwardTouchFrame(&gestureConnection_, gestureClass_, points, count, sequence, error,
                         &ended))
    return false;
  if (!ended.empty()) Warn(ended);
  return true;
}

bool QueueSink::SendBytes(std::uint32_t size, std::string* error) {
  static const unsigned char kZeros[kTouchMessageMax] = {};
  if (size > sizeof kZeros) {
    *error = "a message of " + std::to_string(size) + " bytes is longer than the queue's " +
             std::to_string(kTouchMessageMax);
    return false;
  }
  return Write(kZeros, size, error);
}

void QueueSink::Warn(const std::string& text) {
  *err_ << plat::WarningLine(kProgram, text);
}

}  // namespace touchtool
