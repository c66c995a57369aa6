// The checks that stand between a queue's mapped file and its use.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/queue/ring_check.h"
#include "platform/queue/ring_layout.h"

namespace {

using plat::RingGeometry;

// A ring of 4 slots of 16 bytes in private memory, laid out as in the file.
class QueueRingCheck : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(plat::RingGeometryFor(4, 16, &geometry_));
    // Allocating in 8-byte words keeps the header's counters aligned. The assign also shrinks and
    // zeroes the ring when a test calls SetUp again, so neither damage nor old stamps carry over
    // to the next case.
    memory_.assign(geometry_.totalSize / 8, 0);
    header()->magic = plat::kRingMagic;
    header()->version = plat::kRingVersion;
    header()->capacity = 4;
    header()->maxMessage = 16;
    header()->slotSize = geometry_.slotSize;
    header()->totalSize = geometry_.totalSize;
  }
  plat::RingHeader* header() { return reinterpret_cast<plat::RingHeader*>(memory_.data()); }
  // The size the header declares, not that of memory_, which HeaderChecks makes larger.
  std::size_t size() const { return geometry_.totalSize; }
  // Writes messages head..head+n-1 and publishes them.
  void Fill(std::uint32_t head, std::uint32_t n) {
    // head may be close to 2^32: the sums below wrap in unsigned arithmetic, so head 0xFFFFFFFE
    // with four messages gives tail 2.
    header()->head.store(head);
    for (std::uint32_t i = 0; i < n; ++i) {
      unsigned char data[16];
      std::memset(data, static_cast<int>(head + i), sizeof data);
      // The length runs from 0 to 16 with the message number, which covers the empty and the full
      // message. Fill(3, 2) writes message 3 as three bytes of 3 and message 4 as four bytes of 4.
      plat::WriteSlot(memory_.data(), geometry_, head + i, data, (head + i) % 17);
    }
    header()->tail.store(head + n);
  }
  plat::SlotHeader* Slot(std::uint32_t seq) {
    // A message's slot is its number modulo the capacity. As 4 divides 2^32, the slots stay in
    // turn across the wrap: 0xFFFFFFFF lies in slot 3 and 0 in slot 0.
    return reinterpret_cast<plat::SlotHeader*>(reinterpret_cast<unsigned char*>(memory_.data()) +
                                               plat::kRingHeaderSize +
                                               (seq % 4) * geometry_.slotSize);
  }

  RingGeometry geometry_;
  std::vector<std::uint64_t> memory_;  // 8-byte aligned
};

TEST_F(QueueRingCheck, Geometry) {
  RingGeometry g;
  ASSERT_TRUE(plat::RingGeometryFor(20, 704, &g));
  // Each slot takes 8 bytes beyond the largest message: 704 + 8 = 712.
  EXPECT_EQ(g.slotSize, 712u);
  EXPECT_EQ(g.totalSize, plat::kRingHeaderSize + 20 * 712);
  EXPECT_FALSE(plat::RingGeometryFor(0, 704, &g));
  EXPECT_FALSE(plat::RingGeometryFor(20, 0, &g));
  // The slot size alone passes 32 bits here, so the sum and the product must be checked before
  // use.
  EXPECT_FALSE(plat::RingGeometryFor(0xFFFFFFFF, 0xFFFFFFFF, &g)) << "no overflow";
}

TEST_F(QueueRingCheck, HeaderChecks) {
  struct Case {
    const char* what;
    void (*damage)(plat::RingHeader* h);
    std::ptrdiff_t sizeDelta;
    bool ok;
  };
  const Case cases[] = {
      {"intact", [](plat::RingHeader*) {}, 0, true},
      {"magic", [](plat::RingHeader* h) { h->magic ^= 1; }, 0, false},
      {"version", [](plat::RingHeader* h) { h->version = plat::kRingVersion + 1; }, 0, false},
      {"capacity", [](plat::RingHeader* h) { h->capacity = 5; }, 0, false},
      {"no capacity", [](plat::RingHeader* h) { h->capacity = 0; }, 0, false},
      {"slot size", [](plat::RingHeader* h) { h->slotSize = 8; }, 0, false},
      {"total size", [](plat::RingHeader* h) { h->totalSize = 1ull << 40; }, 0, false},
      {"file shorter", [](plat::RingHeader*) {}, -8, false},
      {"file longer", [](plat::RingHeader*) {}, 8, false},
  };
  for (const Case& c : cases) {
    SetUp();
    c.damage(header());
    // Gives 16 bytes more than the header declares, so that "file longer" describes memory that
    // exists. This may move the block, which is why the pointer is taken afresh below.
    memory_.resize(memory_.size() + 2);
    RingGeometry g;
    // A negative sizeDelta wraps on conversion to std::size_t, and the sum still comes out 8 bytes
    // short.
    EXPECT_EQ(plat::CheckRingHeader(memory_.data(), size() + c.sizeDelta, &g), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(g.capacity, 4u);
      EXPECT_EQ(g.maxMessage, 16u);
    }
  }
  RingGeometry g;
  // The header left by the last case is intact, so the size and the null pointer are what get
  // refused here.
  EXPECT_FALSE(plat::CheckRingHeader(memory_.data(), plat::kRingHeaderSize - 1, &g));
  EXPECT_FALSE(plat::CheckRingHeader(nullptr, size(), &g));
}

TEST_F(QueueRingCheck, RepairKeepsTheRunOfGoodMessages) {
  struct Case {
    const char* what;
    std::uint32_t head;
    std::uint32_t published;
    void (*damage)(QueueRingCheck* t, std::uint32_t head);
    std::uint32_t kept;
  };
  // Repair keeps messages from head up to the first bad slot. With "too long", message 3 claims 17
  // bytes where 16 fit, so 0 to 2 stay. With "tail behind head", tail 8 against head 9 is an
  // impossible count, yet the two well-stamped messages are found again.
  const Case cases[] = {
      {"intact", 7, 3, [](QueueRingCheck*, std::uint32_t) {}, 3},
      {"across the 32-bit wrap", 0xFFFFFFFE, 4, [](QueueRingCheck*, std::uint32_t) {}, 4},
      {"bad stamp", 0, 3, [](QueueRingCheck* t, std::uint32_t h) { t->Slot(h + 1)->stamp = 99; },
       1},
      {"stale lap", 5, 2, [](QueueRingCheck* t, std::uint32_t h) { t->Slot(h)->stamp = h - 4; }, 0},
      {"too long", 0, 4, [](QueueRingCheck* t, std::uint32_t h) { t->Slot(h + 3)->length = 17; },
       3},
      {"tail far ahead", 2, 4,
       [](QueueRingCheck* t, std::uint32_t h) { t->header()->tail.store(h + 1000); }, 4},
      {"tail behind head", 9, 2,
       [](QueueRingCheck* t, std::uint32_t h) { t->header()->tail.store(h - 1); }, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    Fill(c.head, c.published);
    c.damage(this, c.head);
    EXPECT_EQ(plat::RepairRing(memory_.data(), geometry_), c.kept) << c.what;
    // The unsigned difference holds across the wrap too: tail 2 less head 0xFFFFFFFE is 4. Repair
    // cuts at the tail and leaves head where it was.
    EXPECT_EQ(header()->tail.load() - header()->head.load(), c.kept) << c.what;
    EXPECT_EQ(header()->head.load(), c.head) << c.what;
  }
}

TEST_F(QueueRingCheck, ReadSlotChecksBeforeCopying) {
  Fill(3, 2);
  unsigned char out[16];
  std::uint32_t length = 0;
  EXPECT_EQ(plat::ReadSlot(memory_.data(), geometry_, 3, out, sizeof out, &length),
            plat::SlotStatus::kOk);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(out[0], 3);
  // A buffer of 2 bytes is refused, but the length needed, 4, is still reported.
  EXPECT_EQ(plat::ReadSlot(memory_.data(), geometry_, 4, out, 2, &length),
            plat::SlotStatus::kTooSmall);
  EXPECT_EQ(length, 4u);
  // Messages 4 and 8 share slot 0, so only the stamp can tell them apart.
  EXPECT_EQ(plat::ReadSlot(memory_.data(), geometry_, 8, out, sizeof out, &length),
            plat::SlotStatus::kDamaged)
      << "slot of message 4 read as message 8";
  Slot(3)->length = 1u << 31;
  EXPECT_EQ(plat::ReadSlot(memory_.data(), geometry_, 3, out, sizeof out, &length),
            plat::SlotStatus::kDamaged);
  // A damaged length must not reach the caller, who might use it as a byte count.
  EXPECT_EQ(length, 0u);
}

}  // namespace
