// Shared pieces of the queue tests: the "TouchInput" options, a private namespace and
// messages whose bytes tell where they came from.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/fault.h"
#include "platform/kernel/kernel.h"
#include "platform/queue/message_queue.h"
#include "support/test_env.h"

namespace queue_test {

constexpr std::uint32_t kCapacity = 20;
constexpr std::uint32_t kMaxMessage = 704;  // 16 TouchPoints of 44 bytes

inline plat::QueueOptions Options(std::uint32_t readAccess, std::uint32_t capacity = kCapacity,
                                  std::uint32_t maxMessage = kMaxMessage) {
  return plat::QueueOptions{sizeof(plat::QueueOptions), 0, capacity, maxMessage, readAccess};
}

// `length` bytes, each derived from `tag` and its position.
inline std::vector<unsigned char> Message(std::uint32_t tag, std::uint32_t length) {
  std::vector<unsigned char> m(length);
  for (std::uint32_t i = 0; i < length; ++i) m[i] = static_cast<unsigned char>(tag * 31 + i);
  return m;
}

class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reader_ = Open(1);
    writer_ = Open(0);
    ASSERT_NE(reader_, plat::kNoHandle);
    ASSERT_NE(writer_, plat::kNoHandle);
  }
  void TearDown() override {
    plat::CloseHandle(reader_);
    plat::CloseHandle(writer_);
    plat::FaultReset();
  }
  plat::Handle Open(std::uint32_t readAccess) {
    plat::QueueOptions o = Options(readAccess);
    return plat::CreateMsgQueue(u"TouchInput", &o);
  }
  bool Write(const std::vector<unsigned char>& m, std::uint32_t timeoutMs = 0) {
    return plat::WriteMsgQueue(writer_, m.data(), static_cast<std::uint32_t>(m.size()), timeoutMs,
                               0);
  }
  // Reads one message (or fails) with a 704-byte buffer.
  bool Read(std::vector<unsigned char>* m, std::uint32_t timeoutMs = 0) {
    m->assign(kMaxMessage, 0xEE);
    std::uint32_t got = 0, flags = 7;
    bool ok = plat::ReadMsgQueue(reader_, m->data(), kMaxMessage, &got, timeoutMs, &flags);
    EXPECT_EQ(flags, 0u);
    m->resize(ok ? got : 0);
    return ok;
  }
  bool Signalled() { return plat::WaitForSingleObject(reader_, 0) == plat::kWaitObject0; }

  testing_support::TestDirs dirs_;
  plat::Handle reader_ = plat::kNoHandle;
  plat::Handle writer_ = plat::kNoHandle;
};

}  // namespace queue_test
