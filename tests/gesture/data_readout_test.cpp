// The DataReadout text and the warning output.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "support/touch_point_builder.h"
#include "tests/gesture/gesture_fixture.h"

namespace gesture_pipeline_test {
namespace {

// Builds one contact whose source, time stamp and contact size are fixed, so the tests vary just
// position, identifier and flags. ContactLine prints the same fields back from the point, which
// keeps the expected text in step with whatever is set here.
TouchPoint Contact(std::int32_t x, std::int32_t y, std::uint32_t id, std::uint32_t flags) {
  return testing_support::Touch(id)
      .At(x, y)
      .Source(0xA0)
      .Flags(flags)
      .Time(0x12345678)
      .Contact(40, 36);
}

// Fills the records in list order and leaves the rest zeroed. The count is the running index, and
// nothing checks it against the size of records, so callers keep the list within that.
TouchPacket Packet(std::initializer_list<TouchPoint> points) {
  TouchPacket packet{};
  for (const TouchPoint& p : points) packet.records[packet.count++] = p;
  return packet;
}

// The expected text of one contact, without its newline. The index counts from 1. Coordinates are
// padded to at least four characters, so -8 appears as "  -8", while wider numbers push the rest
// of the line to the right.
std::string ContactLine(int i, const TouchPoint& p, const char* flags) {
  char line[300];
  std::snprintf(
      line, sizeof line,
      "Raw[%d]: X,Y: %4d,%4d  Src:%08X ID:%08X Mask:%08X Time:%08X CX,CY:%3d,%3d Flags: %s", i, p.x,
      p.y, p.hSource, p.dwID, p.dwMask, p.dwTime, static_cast<int>(p.cxContact),
      static_cast<int>(p.cyContact), flags);
  return line;
}

// Compares every byte, padding included, so a field added to the record later is covered without a
// change here.
bool ReadoutStateIsZero(const ReadoutStateRecord& state) {
  static const ReadoutStateRecord zero{};
  return std::memcmp(&state, &zero, sizeof zero) == 0;
}

using DataReadoutTest = PipelineTest;

TEST_F(DataReadoutTest, GestureLineFormat) {
  plat::GestureRecord pan = Gesture(plat::kGidPan, -5, 1234);
  pan.instanceId = 0xAB;
  pan.sequenceId = 0x10;
  // All 64 bits are printed as 16 hex digits, so the leading zeros must stay.
  pan.arguments = 0x0000001200340056ull;
  UpdateDataReadout(viewer.readout, &pan, nullptr);
  EXPECT_EQ(ReadoutText(),
            "Gesture: PAN                   X,Y:   -5,1234  Inst: 000000AB  Seq: 00000010 Args: "
            "0000001200340056\n");

  // Identifiers without a name appear as "ID" and the number in decimal. 4000000000 is above the
  // largest signed 32-bit value, so printing it as signed would give -294967296.
  struct Case {
    std::uint32_t id;
    const char* name;  // padded to 20
  } cases[] = {
      {plat::kGidBegin, "BEGIN               "},
      {plat::kGidDoubleSelect, "DOUBLE SELECT       "},
      {plat::kGidDirectManipulation, "DIRECT MANIPULATION "},
      {7, "ID 7                "},
      {0, "ID 0                "},
      {4000000000u, "ID 4000000000       "},
  };
  for (const Case& c : cases) {
    // The extreme coordinates: -32768 is wider than its four-character field and must come out
    // whole, not cut.
    plat::GestureRecord g = Gesture(c.id, -32768, 32767);
    g.instanceId = 0xFFFFFFFF;
    g.arguments = ~0ull;
    UpdateDataReadout(viewer.readout, &g, nullptr);
    EXPECT_EQ(ReadoutText(),
              std::string("Gesture: ") + c.name +
                  "  X,Y: -32768,32767  Inst: FFFFFFFF  Seq: 00000000 Args: FFFFFFFFFFFFFFFF\n");
  }
}

TEST_F(DataReadoutTest, GestureAndContactLinesAreKeptIndependently) {
  // Null for both arguments leaves an empty text and an all-zero state.
  UpdateDataReadout(viewer.readout, nullptr, nullptr);
  EXPECT_EQ(ReadoutText(), "");
  EXPECT_TRUE(ReadoutStateIsZero(viewer.readout.state));

  // Flag 0x2 reads DN and 0x4 reads UP, so 0x6 gives both names joined by a bar.
  const TouchPoint a = Contact(400, -8, 1, 0x6);
  const TouchPoint b = Contact(12, 3, 0x80000001, 0);
  TouchPacket two = Packet({a, b});
  UpdateDataReadout(viewer.readout, nullptr, &two);
  const std::string contacts = ContactLine(1, a, "DN | UP") + "\n" + ContactLine(2, b, "") + "\n";
  // No gesture is stored yet, but the newline that ends its line is still written before the
  // contacts.
  EXPECT_EQ(ReadoutText(), "\n" + contacts);
  EXPECT_EQ(ReadoutText().substr(ReadoutText().size() - 8), "Flags: \n")
      << "no flags, nothing after the label";

  plat::GestureRecord hold = Gesture(plat::kGidHold, 1, 2);
  // A null packet means "nothing new", so the contacts stored by the call before are shown again
  // under the gesture.
  UpdateDataReadout(viewer.readout, &hold, nullptr);
  const std::string holdLine =
      "Gesture: HOLD                  X,Y:    1,   2  Inst: 00000000  Seq: 00000000 Args: "
      "0000000000000000";
  EXPECT_EQ(ReadoutText(), holdLine + "\n" + contacts);

  // An empty packet is not the same as null: it replaces the stored contacts with none, while the
  // null gesture keeps the HOLD line.
  TouchPacket none{};
  UpdateDataReadout(viewer.readout, nullptr, &none);
  EXPECT_EQ(ReadoutText(), holdLine + "\n");
  EXPECT_EQ(viewer.readout.state.lastPacket.count, 0u);
}

TEST_F(DataReadoutTest, SixteenContactsAreCutAt1023Characters) {
  TouchPacket full{};
  std::string all = "\n";
  for (std::uint32_t i = 0; i < kMaxTouchPoints; ++i) {
    full.records[i] = Contact(static_cast<std::int32_t>(i * 100), 50, i, 0x1);
    all += ContactLine(static_cast<int>(i + 1), full.records[i], "MV") + "\n";
  }
  full.count = kMaxTouchPoints;
  plat::GestureRecord pan = Gesture(plat::kGidPan);
  UpdateDataReadout(viewer.readout, &pan, &full);
  const std::string gestureLine =
      "Gesture: PAN                   X,Y:    0,   0  Inst: 00000000  Seq: 00000000 Args: "
      "0000000000000000";
  // Makes sure there is something to cut. The gesture line takes 99 characters and each contact
  // line about 100, so the limit falls around the tenth contact.
  ASSERT_GT(gestureLine.size() + all.size(), 1023u);
  EXPECT_EQ(ReadoutText(), (gestureLine + all).substr(0, 1023));
}

// The readout is written on every gesture and packet: it allocates nothing, so with every
// allocation failing it still shows the whole text.
TEST_F(DataReadoutTest, TheReadoutAllocatesNothing) {
  const TouchPoint a = Contact(4, 4, 9, 0x2);
  const TouchPoint b = Contact(5, 6, 7, 0x1004);
  TouchPacket two = Packet({a, b});
  // Armed for the update alone. The packet is built before it, and the fault is cleared before the
  // text is read back and compared.
  plat::FaultArm(plat::FaultOp::kAlloc);
  UpdateDataReadout(viewer.readout, nullptr, &two);
  plat::FaultReset();
  EXPECT_EQ(ReadoutText(),
            "\n" + ContactLine(1, a, "DN") + "\n" + ContactLine(2, b, "UP | CL") + "\n");
}

TEST_F(DataReadoutTest, ShowDataOffTouchesNothing) {
  settings.ShowData = 0;
  // A marker text reveals a write of any sort, including the clearing that two null arguments
  // would otherwise cause.
  SetReadoutText(u"kept");
  plat::GestureRecord pan = Gesture(plat::kGidPan);
  TouchPacket one = Packet({Contact(1, 1, 1, 1)});
  UpdateDataReadout(viewer.readout, &pan, &one);
  UpdateDataReadout(viewer.readout, nullptr, nullptr);
  ShowWarning(viewer.readout, u"\nsomething", 1);
  EXPECT_EQ(ReadoutText(), "kept");
  EXPECT_TRUE(ReadoutStateIsZero(viewer.readout.state));
}

// ShowData governs the readout text alone. The debug output is expected in each case, and the
// alert depends on the beep argument: 7 sounds one alert, not seven.
TEST_F(DataReadoutTest, ShowWarningWritesSoundsAndShows) {
  struct Case {
    std::int32_t showData;
    std::uint32_t beep;
    const char* text;  // the readout afterwards
    std::uint32_t alerts;
  } cases[] = {
      {1, 1, "\nContacts Warning: Contact information out of declared range!", 1},
      {1, 0, "\nContacts Warning: Contact information out of declared range!", 0},
      {0, 7, "kept", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    settings.ShowData = c.showData;
    SetReadoutText(u"kept");
    // SetUp has already begun a capture. Ending and beginning it again leaves each case with just
    // its own output.
    plat::DebugCaptureEnd();
    plat::DebugCaptureBegin();
    // The alert count runs on across cases, so each case compares the difference.
    const std::uint32_t before = plat::AlertCount();
    ShowWarning(viewer.readout, u"\nContacts Warning: Contact information out of declared range!",
                c.beep);
    // The debug output gets a closing newline that the readout text does not have.
    EXPECT_EQ(plat::DebugCaptured(),
              "\nContacts Warning: Contact information out of declared range!\n");
    EXPECT_EQ(plat::AlertCount() - before, c.alerts);
    EXPECT_EQ(ReadoutText(), c.text);
  }
}

TEST_F(DataReadoutTest, AWarningLeavesTheStoredReadoutForTheNextUpdate) {
  plat::GestureRecord pan = Gesture(plat::kGidPan, 3, 4);
  UpdateDataReadout(viewer.readout, &pan, nullptr);
  const std::string before = ReadoutText();
  ShowWarning(viewer.readout, u"\nWarning, Duplicate dwID found!", 1);
  EXPECT_EQ(ReadoutText(), "\nWarning, Duplicate dwID found!");
  // An empty packet makes the readout be rebuilt from the stored gesture. Two null arguments would
  // not do, since they leave an empty readout. The old line coming back shows that the warning
  // replaced the window text but not the stored state.
  TouchPacket none{};
  UpdateDataReadout(viewer.readout, nullptr, &none);
  EXPECT_EQ(ReadoutText(), before);
}

}  // namespace
}  // namespace gesture_pipeline_test
