// The DataReadout text (the last gesture line and the contact lines of the last packet)
// and the warning output.
#include "gesture/data_readout.h"

#include <cstddef>
#include <cstring>

#include "core/text_helpers.h"
#include "platform/base/debug.h"
#include "platform/base/memory.h"
#include "platform/base/sound.h"
#include "platform/base/text.h"
#include "platform/base/warning_tally.h"
#include "platform/window/window.h"
#include "settings/gesture_kinds.h"
#include "settings/settings.h"

namespace {

constexpr std::size_t kReadoutChars = 1024;
constexpr std::size_t kContactLineChars = 256;
// The longest text, "ID 4294967295", takes 13 characters and a terminator, so 16 hold it.
constexpr std::size_t kUnnamedIdChars = 16;
constexpr std::uint32_t kTouchFlagRows = sizeof(kTouchFlagNames) / sizeof(kTouchFlagNames[0]);

// The I64 conversion takes a 64-bit value, so the caller casts the arguments to unsigned long
// long; they print as 16 hex digits.
constexpr char16_t kGestureLineFormat[] =
    u"Gesture: %-20s  X,Y: %4d,%4d  Inst: %08X  Seq: %08X Args: %016I64X";
constexpr char16_t kContactLineFormat[] =
    u"Raw[%d]: X,Y: %4d,%4d  Src:%08X ID:%08X Mask:%08X Time:%08X CX,CY:%3d,%3d Flags: %s";
constexpr char16_t kLineFeed[] = u"\n";
constexpr std::size_t kFlagsChars = 256;

// The table's name, or "ID n" for an identifier without a row.
const char16_t* GestureName(std::uint32_t id, char16_t (&unnamed)[kUnnamedIdChars]) {
  // The result points into the kind table or into `unnamed`, so the caller's buffer must outlive
  // its use.
  if (const GestureKind* kind = FindGestureKind(id)) return kind->name;
  plat::StrPrintf(unnamed, kUnnamedIdChars, u"ID %u", id);
  return unnamed;
}

// The readout text as it is built: each append starts where the last one ended.
struct ReadoutText {
  // Left uninitialised: the user must store a terminator at index 0 before the text is read.
  char16_t text[kReadoutChars];
  std::size_t used = 0;
};

// Adds no line feed of its own; UpdateDataReadout appends it, whether or not there is a gesture
// line.
void AppendGestureLine(ReadoutText& out, const plat::GestureRecord& g) {
  char16_t unnamed[kUnnamedIdChars];
  char16_t line[kContactLineChars];
  plat::StrPrintf(line, kContactLineChars, kGestureLineFormat, GestureName(g.id, unnamed), int{g.x},
                  int{g.y}, g.instanceId, g.sequenceId,
                  static_cast<unsigned long long>(g.arguments));
  AppendText(out.text, kReadoutChars, &out.used, line);
}

void AppendContactLine(ReadoutText& out, int index, const TouchPoint& p) {
  char16_t line[kContactLineChars];
  char16_t flags[kFlagsChars];
  FlagsToTextInto(flags, kFlagsChars, kTouchFlagNames, kTouchFlagRows, p.dwFlags);
  plat::StrPrintf(line, kContactLineChars, kContactLineFormat, index, p.x, p.y, p.hSource, p.dwID,
                  p.dwMask, p.dwTime, static_cast<int>(p.cxContact), static_cast<int>(p.cyContact),
                  flags);
  AppendText(out.text, kReadoutChars, &out.used, line);
  AppendText(out.text, kReadoutChars, &out.used, kLineFeed);
}

}  // namespace

void UpdateDataReadout(Readout& readout, const plat::GestureRecord* record,
                       const TouchPacket* packet) {
  // This comes before the clearing too: with ShowData off, even a call with both pointers null
  // leaves the kept state as it was.
  if (!readout.settings.ShowData) return;
  ReadoutStateRecord& kept = readout.state;
  if (!record && !packet) {
    // Zeroing sets lastGesture.size and lastPacket.count to 0, the values that later suppress the
    // gesture line and the contact lines.
    std::memset(&kept, 0, sizeof kept);
    plat::SetWindowText(readout.windows.readout, u"");
    return;
  }
  if (record) kept.lastGesture = *record;
  if (packet) {
    // The clamped count is the one kept, so both the copy below and the drawing loop stay within
    // the records array. Entries past it may hold an older packet's contacts, but are not read.
    std::uint32_t stored = packet->count < kMaxTouchPoints ? packet->count : kMaxTouchPoints;
    kept.lastPacket.count = stored;
    for (std::uint32_t i = 0; i < stored; ++i) kept.lastPacket.records[i] = packet->records[i];
  }

  ReadoutText out;
  out.text[0] = 0;
  if (kept.lastGesture.size != 0) AppendGestureLine(out, kept.lastGesture);
  // Without a gesture the first line stays empty, so contacts start on the second line either way.
  AppendText(out.text, kReadoutChars, &out.used, kLineFeed);
  for (std::uint32_t i = 0; i < kept.lastPacket.count; ++i)
    AppendContactLine(out, static_cast<int>(i + 1), kept.lastPacket.records[i]);
  plat::SetWindowText(readout.windows.readout, out.text);
}

void ShowPacketInReadout(const TouchPacket& packet, void* readout) {
  UpdateDataReadout(*static_cast<Readout*>(readout), nullptr, &packet);
}

// The text replaces the readout without touching the kept state, so the next UpdateDataReadout
// with a record or packet overwrites it. OnGesture therefore warns last.
void ShowWarning(const Readout& readout, const char16_t* text, std::uint32_t beep) {
  plat::DebugOutput(text);
  plat::Warning(text);  // the terminal shows it once, and its count at exit
  if (beep != 0) plat::PlayAlertSound(plat::kSoundExclamation);
  if (readout.settings.ShowData) plat::SetWindowText(readout.windows.readout, text);
}
