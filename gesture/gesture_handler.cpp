// Every gesture message: fetched, counted, drawn by DisplayMode, described in the
// DataReadout, and summed up over each BEGIN..END session.
#include "gesture/gesture_handler.h"

#include <cstddef>
#include <cstring>

#include "core/app_messages.h"
#include "platform/base/debug.h"
#include "platform/base/text.h"
#include "platform/gesture/gesture.h"
#include "platform/kernel/kernel.h"
#include "platform/window/window.h"
#include "render/background.h"
#include "render/pinch.h"
#include "render/visualisations.h"
#include "touch/raw_touch.h"

namespace {

constexpr std::uint32_t kPerIdSlots =
    sizeof(GestureCountersRecord::perId) / sizeof(GestureCountersRecord::perId[0]);
constexpr std::uint32_t kRateWithoutDuration = 99999;
constexpr std::uint32_t kMillisecondsPerSecond = 1000;
constexpr std::size_t kStatisticsChars = 256;
constexpr std::uint32_t kBeep = 1;

constexpr char16_t kDuplicateIdWarning[] = u"\nWarning, Duplicate dwID found!";
constexpr char16_t kStatisticsFormat[] = u"Statistics: %d G/sec Count: %d in %dms ";
constexpr char16_t kStatisticsKindFormat[] = u"%s %s: %d";
constexpr char16_t kFirstKindGap[] = u"";
constexpr char16_t kKindGap[] = u"  ";

// A gesture made of queued frames names the last message it was made from: the raw
// packets up to that one are drawn with it, so the reader is waited for until it has
// taken that message (at most this long, for a message that never comes).
constexpr std::uint32_t kTouchSequenceWaitMs = 100;

bool DrawsRawPackets(std::int32_t displayMode) {
  return displayMode == 1 || displayMode == 3;
}

// Draws the record by DisplayMode; returns what a drain of raw packets found.
DrainFindings DrawForDisplayMode(GestureState& state, const plat::GestureRecord* record) {
  if (record->touchSequence != 0 && DrawsRawPackets(state.settings.DisplayMode) &&
      !state.wake.On()) {
    state.packets.WaitForSequence(record->touchSequence, kTouchSequenceWaitMs);
  }
  const DrainScope scope{state.packets, state.settings, state.windows, state.wake,
                         state.debugLines};
  const RawTouchOutput rawTouches{state.render.canvas, ShowPacketInReadout, &state.readout};
  DrainFindings findings;
  switch (state.settings.DisplayMode) {
    case 1:
      findings = DrawRawTouches(scope, rawTouches);
      break;
    case 2:
      DrawGestureMarks(state.render, record);
      break;
    case 3:
      findings = DrawRawTouches(scope, rawTouches);
      DrawGestureMarks(state.render, record);
      break;
    case 4:
      DrawSampleText(state.render, record);
      break;
    case 5:
      DrawSpanBar(state.render, record);
      break;
    default:
      break;
  }
  return findings;
}

// The product is taken in 64 bits so that long sessions keep a true rate; a rate that
// could not be held in 32 bits saturates.
std::uint32_t GesturesPerSecond(std::uint32_t count, std::uint32_t durationMs) {
  if (durationMs == 0) return kRateWithoutDuration;
  std::uint64_t rate = std::uint64_t{count} * kMillisecondsPerSecond / durationMs;
  return rate > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(rate);
}

// The session figures and the per-kind counts as they are now.
EndedSessionRecord CurrentFigures(const GestureState& state) {
  const SessionStatsRecord& session = state.session;
  EndedSessionRecord figures{
      session.gesturesPerSecond, session.gestureCount, session.durationMs, {}};
  std::memcpy(figures.perId, state.counters.perId, sizeof figures.perId);
  return figures;
}

void OpenSession(GestureState& state) {
  DrawBackground(state.render);
  UpdateDataReadout(state.readout, nullptr, nullptr);
  state.liftSeen.Clear();
  for (std::uint32_t& slot : state.counters.perId) slot = 0;
  state.session.totalAtBegin = state.counters.total;
  state.session.ticksAtBegin = plat::GetTickCount();
}

void CloseSession(GestureState& state) {
  SessionStatsRecord& session = state.session;
  EndedSessionsRecord& ended = state.ended;
  state.liftSeen.Clear();
  session.gestureCount = state.counters.total - session.totalAtBegin - 1u;
  session.durationMs = plat::GetTickCount() - session.ticksAtBegin;
  session.gesturesPerSecond = GesturesPerSecond(session.gestureCount, session.durationMs);
  ended.sessions[ended.ended % kEndedSessionsKept] = CurrentFigures(state);
  ended.ended += 1u;
  plat::PostMessage(state.windows.main, WM_APP_STATISTICS, 0, 0);
  state.packets.ReportDrops();
}

// The session this statistics message belongs to: the oldest ended one not shown yet.
// A message with none waiting (one posted from outside) shows the figures as they are
// now. When more sessions ended than are kept, the oldest are gone and their messages
// show the next ones.
EndedSessionRecord SessionToShow(GestureState& state) {
  EndedSessionsRecord& ended = state.ended;
  std::uint32_t waiting = ended.ended - ended.shown;  // wraps like both counts
  if (waiting > kEndedSessionsKept) {
    ended.shown = ended.ended - kEndedSessionsKept;
    waiting = kEndedSessionsKept;
  }
  if (waiting == 0) return CurrentFigures(state);
  return ended.sessions[ended.shown++ % kEndedSessionsKept];
}

// Printed as the signed 32-bit value of the same bits.
int Signed(std::uint32_t value) {
  return static_cast<std::int32_t>(value);
}

}  // namespace

void OnGesture(GestureState& state, std::uint32_t gestureHandle) {
  plat::GestureRecord record{};
  record.size = sizeof(record);
  if (!plat::GetGestureInfo(gestureHandle, &record)) return;

  state.counters.total += 1u;
  // An identifier beyond the table has no slot; it counts in the total only.
  if (record.id < kPerIdSlots) state.counters.perId[record.id] += 1u;

  const DrainFindings drawn = DrawForDisplayMode(state, &record);
  UpdateDataReadout(state.readout, &record, nullptr);

  switch (record.id) {
    case plat::kGidBegin:
      state.sessionAbandoned = false;
      OpenSession(state);
      break;
    case plat::kGidEnd:
      if (!state.sessionAbandoned) CloseSession(state);
      break;
    default:
      HighlightGestureLabel(state.render, &record);
      TrackPinch(state.render.pinch, state.settings.DisplayMode, &record);
      break;
  }

  ReportDuplicateIdWarning(state.readout, drawn.duplicateId);
}

void OnSessionAbandoned(GestureState& state) {
  state.sessionAbandoned = true;
  state.liftSeen.Clear();
}

void ReportDuplicateIdWarning(const Readout& readout, bool found) {
  if (readout.settings.ShowIDWarning && found) ShowWarning(readout, kDuplicateIdWarning, kBeep);
}

void OnStatistics(GestureState& state) {
  if (!state.settings.ShowStatistics) return;
  const EndedSessionRecord session = SessionToShow(state);
  const std::uint32_t* perId = session.perId;
  char16_t line[kStatisticsChars];
  std::size_t used = 0;
  plat::StrPrintf(line, kStatisticsChars, kStatisticsFormat, Signed(session.gesturesPerSecond),
                  Signed(session.gestureCount), Signed(session.durationMs));
  plat::StrLength(line, kStatisticsChars, &used);
  // The kinds with a label, in the table's order, each after its gap.
  bool first = true;
  for (const GestureKind& kind : kGestureKinds) {
    if (!kind.statisticsLabel || used + 1 >= kStatisticsChars) continue;
    plat::StrPrintf(line + used, kStatisticsChars - used, kStatisticsKindFormat,
                    first ? kFirstKindGap : kKindGap, kind.statisticsLabel, Signed(perId[kind.id]));
    first = false;
    std::size_t added = 0;
    plat::StrLength(line + used, kStatisticsChars - used, &added);
    used += added;
  }
  plat::DebugOutput(line);
  if (state.settings.ShowData) plat::SetWindowText(state.windows.readout, line);
  DiscardPackets(state.packets, state.wake);
}
