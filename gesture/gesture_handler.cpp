// Every gesture message: fetched, counted, drawn by DisplayMode, described in the
// DataReadout, and summed up over each BEGIN..END session.
#include "gesture/gesture_handler.h"

#include <cstddef>
#include <cstring>

#include "core/app_messages.h"
#include "core/app_state.h"
#include "core/lift_seen.h"
#include "gesture/data_readout.h"
#include "platform/base/debug.h"
#include "platform/base/text.h"
#include "platform/gesture/gesture.h"
#include "platform/kernel/kernel.h"
#include "platform/window/window.h"
#include "render/background.h"
#include "render/drawing_kit.h"
#include "render/pinch.h"
#include "render/visualisations.h"
#include "settings/settings.h"
#include "touch/packet_queue.h"
#include "touch/raw_touch.h"

GestureCountersRecord GestureCounters{};
SessionStatsRecord SessionStats{};
EndedSessionsRecord EndedSessions{};

namespace {

constexpr std::uint32_t kPerIdSlots =
    sizeof(GestureCounters.perId) / sizeof(GestureCounters.perId[0]);
constexpr std::uint32_t kRateWithoutDuration = 99999;
constexpr std::uint32_t kMillisecondsPerSecond = 1000;
constexpr std::size_t kStatisticsChars = 256;
constexpr std::uint32_t kBeep = 1;

constexpr char16_t kDuplicateIdWarning[] = u"\nWarning, Duplicate dwID found!";
constexpr char16_t kStatisticsFormat[] =
    u"Statistics: %d G/sec Count: %d in %dms  Pan: %d   Scroll: %d   Direct Manipulation: %d"
    u"   Hold: %d   Select: %d   Double Select: %d";

void DrawForDisplayMode(const plat::GestureRecord* record) {
  const RawTouchOutput rawTouches{Canvas, ShowPacketInReadout};
  switch (Settings.DisplayMode) {
    case 1:
      DrawRawTouches(rawTouches);
      break;
    case 2:
      DrawGestureMarks(record);
      break;
    case 3:
      DrawRawTouches(rawTouches);
      DrawGestureMarks(record);
      break;
    case 4:
      DrawSampleText(record);
      break;
    case 5:
      DrawSpanBar(record);
      break;
    default:
      break;
  }
}

// The product is taken in 64 bits so that long sessions keep a true rate; a rate that
// could not be held in 32 bits saturates.
std::uint32_t GesturesPerSecond(std::uint32_t count, std::uint32_t durationMs) {
  if (durationMs == 0) return kRateWithoutDuration;
  std::uint64_t rate = std::uint64_t{count} * kMillisecondsPerSecond / durationMs;
  return rate > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(rate);
}

// The session figures and the per-kind counts as they are now.
EndedSessionRecord CurrentFigures() {
  EndedSessionRecord figures{
      SessionStats.gesturesPerSecond, SessionStats.gestureCount, SessionStats.durationMs, {}};
  std::memcpy(figures.perId, GestureCounters.perId, sizeof figures.perId);
  return figures;
}

void OpenSession() {
  DrawBackground();
  UpdateDataReadout(nullptr, nullptr);
  LiftSeenFlag.store(0, std::memory_order_relaxed);
  for (std::uint32_t& slot : GestureCounters.perId) slot = 0;
  SessionStats.totalAtBegin = GestureCounters.total;
  SessionStats.ticksAtBegin = plat::GetTickCount();
}

void CloseSession() {
  LiftSeenFlag.store(0, std::memory_order_relaxed);
  SessionStats.gestureCount = GestureCounters.total - SessionStats.totalAtBegin - 1u;
  SessionStats.durationMs = plat::GetTickCount() - SessionStats.ticksAtBegin;
  SessionStats.gesturesPerSecond =
      GesturesPerSecond(SessionStats.gestureCount, SessionStats.durationMs);
  EndedSessions.sessions[EndedSessions.ended % kEndedSessionsKept] = CurrentFigures();
  EndedSessions.ended += 1u;
  plat::PostMessage(MainWindow, WM_APP_STATISTICS, 0, 0);
  ReportPacketDrops();
}

// The session this statistics message belongs to: the oldest ended one not shown yet.
// A message with none waiting (one posted from outside) shows the figures as they are
// now. When more sessions ended than are kept, the oldest are gone and their messages
// show the next ones.
EndedSessionRecord SessionToShow() {
  std::uint32_t waiting = EndedSessions.ended - EndedSessions.shown;  // wraps like both counts
  if (waiting > kEndedSessionsKept) {
    EndedSessions.shown = EndedSessions.ended - kEndedSessionsKept;
    waiting = kEndedSessionsKept;
  }
  if (waiting == 0) return CurrentFigures();
  return EndedSessions.sessions[EndedSessions.shown++ % kEndedSessionsKept];
}

// Printed as the signed 32-bit value of the same bits.
int Signed(std::uint32_t value) {
  return static_cast<std::int32_t>(value);
}

}  // namespace

void OnGesture(std::uint32_t gestureHandle) {
  plat::GestureRecord record{};
  record.size = sizeof(record);
  if (!plat::GetGestureInfo(gestureHandle, &record)) return;

  GestureCounters.total += 1u;
  // An identifier beyond the table has no slot; it counts in the total only.
  if (record.id < kPerIdSlots) GestureCounters.perId[record.id] += 1u;

  DrawForDisplayMode(&record);
  UpdateDataReadout(&record, nullptr);

  switch (record.id) {
    case plat::kGidBegin:
      OpenSession();
      break;
    case plat::kGidEnd:
      CloseSession();
      break;
    default:
      HighlightGestureLabel(&record);
      TrackPinch(&record);
      break;
  }

  ReportDuplicateIdWarning();
}

void ReportDuplicateIdWarning() {
  if (Settings.ShowIDWarning && DuplicateIdFlag) {
    ShowWarning(kDuplicateIdWarning, kBeep);
    DuplicateIdFlag = 0;
  }
}

void OnStatistics() {
  if (!Settings.ShowStatistics) return;
  const EndedSessionRecord session = SessionToShow();
  const std::uint32_t* perId = session.perId;
  char16_t line[kStatisticsChars];
  plat::StrPrintf(line, kStatisticsChars, kStatisticsFormat, Signed(session.gesturesPerSecond),
                  Signed(session.gestureCount), Signed(session.durationMs),
                  Signed(perId[plat::kGidPan]), Signed(perId[plat::kGidScroll]),
                  Signed(perId[plat::kGidDirectManipulation]), Signed(perId[plat::kGidHold]),
                  Signed(perId[plat::kGidSelect]), Signed(perId[plat::kGidDoubleSelect]));
  plat::DebugOutput(line);
  if (Settings.ShowData) plat::SetWindowText(DataReadout, line);
  DiscardPackets();
}
