// Gesture records behind handles, the per-window kinds, delivery and injection.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/error.h"
#include "platform/base/handle_table.h"
#include "platform/gesture/gesture_injection.h"
#include "platform/gesture/gesture_kinds.h"
#include "platform/gesture/gesture_records.h"
#include "platform/gesture/gesture_wire.h"
#include "tests/platform/gesture/gesture_window_fixture.h"

namespace gesture_test {
namespace {

using FetchTest = GestureWindowTest;

TEST_F(FetchTest, FillsThePresetRecordWithTheStoredCopy) {
  plat::GestureRecord stored = Gesture(plat::kGidHold, -12, 345);
  stored.flags = plat::kGfBegin;
  // Differing bytes in the wide fields make a swapped or cut-off half show up in the comparison
  // below.
  stored.instanceId = 0x11223344;
  stored.arguments = 0x0102030405060708ull;
  std::uint32_t handle = plat::AddGestureRecord(stored);
  ASSERT_NE(handle, plat::kNoHandle);

  plat::GestureRecord out{};
  out.size = sizeof(out);
  ASSERT_NE(plat::GetGestureInfo(handle, &out), 0);
  // Comparing the whole object covers every member, so the fetch has to hand back exactly what was
  // stored, not just the fields a caller usually reads.
  EXPECT_EQ(std::memcmp(&out, &stored, sizeof out), 0);
  EXPECT_TRUE(plat::CloseGestureInfoHandle(handle));
}

TEST_F(FetchTest, FailsForBadHandlesSizesAndTheFaultPlan) {
  std::uint32_t live = plat::AddGestureRecord(Gesture(plat::kGidPan));
  // No record is added after this one is released, so its handle stays stale for the whole table
  // of cases.
  std::uint32_t released = plat::AddGestureRecord(Gesture(plat::kGidPan));
  ASSERT_TRUE(plat::CloseGestureInfoHandle(released));

  // A handle carries its family tag in the top 8 bits. The cases build on that: the gesture tag
  // over 0xFFFFFF names no record, and the live handle's low 24 bits under the window tag must be
  // refused although a gesture record has those bits. Sizes 47 and 49 sit on either side of 48, so
  // the size has to match exactly and is not a minimum.
  struct Case {
    const char* what;
    std::uint32_t handle;
    std::uint32_t size;
    bool fault;
    std::uint32_t error;
  } cases[] = {
      {"no handle", plat::kNoHandle, 48, false, plat::kErrorInvalidHandle},
      {"released handle", released, 48, false, plat::kErrorInvalidHandle},
      {"unknown index", (std::uint32_t{plat::kTagGesture} << 24) | 0xFFFFFF, 48, false,
       plat::kErrorInvalidHandle},
      {"another family's tag", (std::uint32_t{plat::kTagWindow} << 24) | (live & 0xFFFFFF), 48,
       false, plat::kErrorInvalidHandle},
      {"size 0", live, 0, false, plat::kErrorInvalidParameter},
      {"size 47", live, 47, false, plat::kErrorInvalidParameter},
      {"size 49", live, 49, false, plat::kErrorInvalidParameter},
      {"fault plan", live, 48, true, plat::kErrorGeneric},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fault case has a good handle and size, so only the plan can make it fail. The fault must
    // not last, as the same handle is fetched successfully further down.
    if (c.fault) plat::FaultArm(plat::FaultOp::kGestureFetch, 1);
    plat::GestureRecord out{};
    out.size = c.size;
    // A marker value that shows whether a failed fetch wrote to the caller's record.
    out.id = 0xDEAD;
    EXPECT_EQ(plat::GetGestureInfo(c.handle, &out), 0);
    EXPECT_EQ(plat::GetLastError(), c.error);
    EXPECT_EQ(out.id, 0xDEADu) << "a failed fetch leaves the record alone";
  }
  EXPECT_EQ(plat::GetGestureInfo(live, nullptr), 0);
  // The handle itself survives all of that.
  plat::GestureRecord out{};
  out.size = sizeof(out);
  EXPECT_NE(plat::GetGestureInfo(live, &out), 0);
  EXPECT_TRUE(plat::CloseGestureInfoHandle(live));
  // A handle can be closed once; the second attempt reports failure.
  EXPECT_FALSE(plat::CloseGestureInfoHandle(live));
}

using DeliveryTest = GestureWindowTest;

TEST_F(DeliveryTest, PostsTheHandleWhichDefaultProcessingReleases) {
  // Counts are compared with a starting value, so handles left open elsewhere do not matter.
  const std::uint32_t before = plat::LiveGestureHandles();
  plat::GestureRecord record = Gesture(plat::kGidPan, 10, 20);
  record.target = 0x1234;  // replaced by the window delivered to
  record.sequenceId = 7;
  ASSERT_TRUE(plat::DeliverGesture(window_, record));
  EXPECT_EQ(plat::LiveGestureHandles(), before + 1);

  // The window handles the message in here: the count above still includes the handle, the one
  // further down no longer does.
  Pump();
  ASSERT_EQ(received.size(), 1u);
  // The fixture fetched this record while the message was being handled, so its fields can still
  // be read although the handle is released by now.
  const Received& r = received[0];
  EXPECT_EQ(r.window, window_);
  EXPECT_EQ(r.wParam, 0u);
  ASSERT_NE(r.fetched, 0);
  EXPECT_EQ(r.record.target, window_);
  EXPECT_EQ(r.record.id, plat::kGidPan);
  EXPECT_EQ(r.record.x, 10);
  EXPECT_EQ(r.record.y, 20);
  EXPECT_EQ(r.record.sequenceId, 7u);

  EXPECT_EQ(plat::LiveGestureHandles(), before);
  plat::GestureRecord again{};
  again.size = sizeof(again);
  EXPECT_EQ(plat::GetGestureInfo(r.handle, &again), 0) << "default processing released it";
}

TEST_F(DeliveryTest, AHandleKeptByTheProcedureStaysValid) {
  // Without default processing nobody else closes the handle: it belongs to the receiver, and the
  // test has to close it at the end.
  passToDefault = false;
  ASSERT_TRUE(plat::DeliverGesture(window_, Gesture(plat::kGidSelect)));
  Pump();
  ASSERT_EQ(received.size(), 1u);
  plat::GestureRecord out{};
  out.size = sizeof(out);
  EXPECT_NE(plat::GetGestureInfo(received[0].handle, &out), 0);
  EXPECT_TRUE(plat::CloseGestureInfoHandle(received[0].handle));
}

TEST_F(DeliveryTest, ADisabledKindIsNotDelivered) {
  const std::uint32_t before = plat::LiveGestureHandles();
  // A kind's bit is 1 shifted by its identifier, so 0x110 is bits 4 and 8, the pan and scroll
  // kinds.
  ASSERT_TRUE(plat::DisableGestures(window_, 0x110, plat::kGestureScopeWindow));
  EXPECT_FALSE(plat::DeliverGesture(window_, Gesture(plat::kGidPan)));
  EXPECT_FALSE(plat::DeliverGesture(window_, Gesture(plat::kGidScroll)));
  EXPECT_FALSE(plat::DeliverGesture(window_, Gesture(plat::kGidDirectManipulation)))
      << "direct manipulation is off until enabled";
  EXPECT_TRUE(plat::DeliverGesture(window_, Gesture(plat::kGidHold)));
  // Three deliveries were refused and one accepted, so exactly one more handle may be open.
  EXPECT_EQ(plat::LiveGestureHandles(), before + 1) << "no handle for what was refused";
  Pump();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].record.id, plat::kGidHold);
}

TEST_F(DeliveryTest, NothingIsDeliveredToAWindowThatIsGone) {
  plat::Hwnd other = NewWindow();
  ASSERT_NE(other, plat::kNoHandle);
  ASSERT_TRUE(plat::DestroyWindow(other));
  // Taken after the window is destroyed, so that only the refused delivery can change the count.
  const std::uint32_t before = plat::LiveGestureHandles();
  EXPECT_FALSE(plat::DeliverGesture(other, Gesture(plat::kGidPan)));
  EXPECT_EQ(plat::LiveGestureHandles(), before);
}

using EnableTest = GestureWindowTest;

TEST_F(EnableTest, MasksChangePerWindow) {
  plat::Hwnd other = NewWindow();
  ASSERT_NE(other, plat::kNoHandle);
  EXPECT_EQ(plat::EnabledGestures(window_), plat::kDefaultGestureMask);
  EXPECT_FALSE(plat::IsGestureEnabled(window_, plat::kGidDirectManipulation));

  // What SwitchGestureKinds does for direct manipulation.
  ASSERT_TRUE(plat::DisableGestures(window_, 0x110, plat::kGestureScopeWindow));
  // Enabling adds bits and leaves the others as they are: 0x1000 is bit 12, direct manipulation,
  // while pan and scroll stay off and hold stays on.
  ASSERT_TRUE(plat::EnableGestures(window_, 0x1000, plat::kGestureScopeWindow));
  EXPECT_FALSE(plat::IsGestureEnabled(window_, plat::kGidPan));
  EXPECT_FALSE(plat::IsGestureEnabled(window_, plat::kGidScroll));
  EXPECT_TRUE(plat::IsGestureEnabled(window_, plat::kGidDirectManipulation));
  EXPECT_TRUE(plat::IsGestureEnabled(window_, plat::kGidHold));
  EXPECT_EQ(plat::EnabledGestures(window_), (plat::kDefaultGestureMask & ~0x110ull) | 0x1000ull);

  EXPECT_EQ(plat::EnabledGestures(other), plat::kDefaultGestureMask) << "other windows keep theirs";
  // Identifiers beyond the mask have no bit to disable.
  ASSERT_TRUE(plat::DisableGestures(window_, ~0ull, plat::kGestureScopeWindow));
  // The mask has 64 bits, for identifiers 0 to 63. With all of them cleared 63 is off, but 64 has
  // no bit and counts as enabled, so an identifier has to be compared with 64 before any shift:
  // shifting a 64-bit value by 64 is undefined.
  EXPECT_TRUE(plat::IsGestureEnabled(window_, 64));
  EXPECT_FALSE(plat::IsGestureEnabled(window_, 63));
}

TEST_F(EnableTest, AWindowMadeWithAReusedHandleStartsWithTheDefault) {
  plat::Hwnd first = NewWindow();
  ASSERT_NE(first, plat::kNoHandle);
  ASSERT_TRUE(plat::EnableGestures(first, 0x1000, plat::kGestureScopeWindow));
  // Destroying the window has to drop its mask. Otherwise a later window given the same handle
  // value would start with bit 12 already set.
  ASSERT_TRUE(plat::DestroyWindow(first));
  plat::Hwnd second = NewWindow();
  ASSERT_NE(second, plat::kNoHandle);
  EXPECT_EQ(plat::EnabledGestures(second), plat::kDefaultGestureMask);
}

TEST(GestureKindsTest, ForgettingAWindowRestoresTheDefault) {
  plat::Hwnd w = plat::CreateWindow(0, kClass, u"kinds", plat::kWsCaption, 0, 0, 10, 10,
                                    plat::kNoHandle, 0, 0, nullptr);
  ASSERT_NE(w, plat::kNoHandle);
  ASSERT_TRUE(plat::DisableGestures(w, ~0ull, plat::kGestureScopeWindow));
  // The window is still alive here, so the default must come back from forgetting alone, not from
  // destroying the window.
  plat::ForgetGestureKinds(w);
  EXPECT_EQ(plat::EnabledGestures(w), plat::kDefaultGestureMask);
  plat::DestroyWindow(w);
}

TEST_F(EnableTest, FailuresChangeNothing) {
  EXPECT_FALSE(plat::EnableGestures(plat::kNoHandle, 0x1000, plat::kGestureScopeWindow));
  EXPECT_FALSE(plat::EnableGestures(window_, 0x1000, 1)) << "only the window scope exists";
  // Each fault is armed just before the call it is meant for. The single mask check below then
  // covers all the failures: neither was 0x1000 added nor 0x110 removed.
  plat::FaultArm(plat::FaultOp::kGestureEnable, 1);
  EXPECT_FALSE(plat::EnableGestures(window_, 0x1000, plat::kGestureScopeWindow));
  plat::FaultArm(plat::FaultOp::kGestureDisable, 1);
  EXPECT_FALSE(plat::DisableGestures(window_, 0x110, plat::kGestureScopeWindow));
  EXPECT_EQ(plat::EnabledGestures(window_), plat::kDefaultGestureMask);
  // With no window every kind asked about here is off, unlike an identifier beyond the mask on a
  // live window.
  EXPECT_FALSE(plat::IsGestureEnabled(plat::kNoHandle, plat::kGidPan));
}

TEST(GestureWireTest, EncodesTheRecordLayoutLittleEndian) {
  // The values make byte order and sign visible: x is -2 and becomes FE FF, y is 0x1234 and
  // becomes 34 12.
  plat::GestureRecord r = Gesture(plat::kGidScroll, -2, 0x1234);
  r.flags = 0x05;
  r.target = 0xA1B2C3D4;
  r.instanceId = 0x01020304;
  r.sequenceId = 0xFFFFFFFE;
  r.arguments = 0x1122334455667788ull;
  r.extraArgs = 9;
  std::uint8_t bytes[plat::kGestureRecordBytes];
  plat::EncodeGestureRecord(r, bytes);
  // The first four fields take 16 bytes, x and y two each, and the instance and sequence end at
  // 28. Four bytes of padding then put the 64-bit arguments at offset 32, a multiple of 8. The
  // extra count at 40 and four more bytes of padding bring the record to 48.
  const std::uint8_t expected[plat::kGestureRecordBytes] = {
      48,   0,    0,    0,    5,    0,    0,    0,    8,    0,    0,    0,
      0xD4, 0xC3, 0xB2, 0xA1,  // size flags id target
      0xFE, 0xFF, 0x34, 0x12, 4,    3,    2,    1,    0xFE, 0xFF, 0xFF, 0xFF,  // x y inst seq
      0,    0,    0,    0,    0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,  // pad arguments
      9,    0,    0,    0,    0,    0,    0,    0};                            // extra pad
  EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);

  plat::GestureRecord back{};
  ASSERT_TRUE(plat::DecodeGestureRecord(bytes, sizeof bytes, &back));
  EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
  // One byte too few is refused, and so is a null buffer even when the size given is right.
  EXPECT_FALSE(plat::DecodeGestureRecord(bytes, sizeof bytes - 1, &back));
  EXPECT_FALSE(plat::DecodeGestureRecord(nullptr, sizeof bytes, &back));
}

using InjectionTest = GestureWindowTest;

TEST_F(InjectionTest, DeliversAReceivedRecordToTheMainWindow) {
  plat::GestureRecord r = Gesture(plat::kGidPan, 100, 200);
  r.instanceId = 3;
  // Only the upper half of the arguments is set, so cutting them to 32 bits on the way would leave
  // zero.
  r.arguments = 0xABCDull << 32;
  std::uint8_t bytes[plat::kGestureRecordBytes];
  plat::EncodeGestureRecord(r, bytes);

  // The request is served by a plain call with no port involved, and the reply is there before the
  // pump lets the window see the gesture.
  plat::PortReply reply = plat::ServeGestureRequest(window_, bytes, sizeof bytes);
  EXPECT_EQ(reply.status, 0) << reply.text;
  Pump();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].record.id, plat::kGidPan);
  EXPECT_EQ(received[0].record.x, 100);
  EXPECT_EQ(received[0].record.instanceId, 3u);
  EXPECT_EQ(received[0].record.arguments, 0xABCDull << 32);
  EXPECT_EQ(received[0].record.target, window_);
}

TEST_F(InjectionTest, RefusesWhatCannotBeDelivered) {
  // One byte longer than a record, so that the case claiming 49 bytes stays inside the array.
  std::uint8_t bytes[plat::kGestureRecordBytes + 1] = {};
  plat::EncodeGestureRecord(Gesture(plat::kGidPan), bytes);
  // Only hold is switched off. The pan record stays deliverable, so its cases can fail only
  // through the size or the window passed with it.
  ASSERT_TRUE(plat::DisableGestures(window_, 1ull << plat::kGidHold, plat::kGestureScopeWindow));
  std::uint8_t hold[plat::kGestureRecordBytes];
  plat::EncodeGestureRecord(Gesture(plat::kGidHold), hold);

  struct Case {
    const char* what;
    plat::Hwnd window;
    const std::uint8_t* data;
    std::size_t size;
    std::int32_t status;
    const char* text;
  } cases[] = {
      {"short", window_, bytes, 47, plat::kErrorInvalidData, "47 bytes"},
      {"long", window_, bytes, 49, plat::kErrorInvalidData, "49 bytes"},
      {"empty", window_, nullptr, 0, plat::kErrorInvalidData, "0 bytes"},
      {"no window", plat::kNoHandle, bytes, 48, plat::kErrorInvalidHandle, "no main window"},
      {"disabled kind", window_, hold, 48, plat::kErrorAccessDenied, "disabled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::PortReply reply = plat::ServeGestureRequest(c.window, c.data, c.size);
    EXPECT_EQ(reply.status, c.status);
    // Only a fragment is looked for, so the wording around it may change, but a wrong size must
    // still be reported with its byte count.
    EXPECT_NE(reply.text.find(c.text), std::string::npos) << reply.text;
  }
  // A message posted by mistake in one of the cases would arrive now, so one check after the loop
  // covers them all.
  Pump();
  EXPECT_TRUE(received.empty());
}

}  // namespace
}  // namespace gesture_test
