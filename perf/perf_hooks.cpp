#include "perf/perf_hooks.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "perf/perf_abi.h"
#include "perf/perf_items.h"
#include "platform/base/text.h"
#include "platform/kernel/kernel.h"
#include "platform/perflog/perf_logging.h"

namespace {

constexpr const char16_t* kScenarioNamespace = u"Ostrel\\Touch";
constexpr const char16_t* kFlushNamespace = u"Gesture";
constexpr const char16_t* kFlushName = u"GESTURE PERF";
constexpr const char16_t* kReportPath = u"\\Release\\OrvalisView.xml";
constexpr const char16_t* kLogPath = u"\\mddceperf.log";
constexpr std::uint32_t kSessionFlags = 6;
constexpr std::uint16_t kSettingsVersion = 1;
constexpr std::uint32_t kSettingsOptions = 0x22002;
constexpr std::uint32_t kNoSession = 0xFFFFFFFF;

// {25121442-08CA-48DD-91CC-BFC9F790027C}
constexpr PerfGuid kScenarioGuid = {
    0x25121442, 0x08CA, 0x48DD, {0x91, 0xCC, 0xBF, 0xC9, 0xF7, 0x90, 0x02, 0x7C}};

plat::Hmodule g_scenarioLibrary = plat::kNoHandle;
PerfScenarioOpenSessionFn g_openScenario = nullptr;
PerfScenarioCloseSessionFn g_closeScenario = nullptr;
PerfScenarioFlushMetricsFn g_flushMetrics = nullptr;

void* g_loggingInterface = nullptr;
std::uint32_t g_loggingSession = kNoSession;
std::uint32_t g_useCount = 0;
// The items as the logging session registered them.
PerfItemRow g_items[kPerfItemCount];

std::uintptr_t* InterfaceWords() {
  return static_cast<std::uintptr_t*>(g_loggingInterface);
}

// The cast is unchecked: Fn must be the type that belongs to the word, and the interface must
// already be acquired. Word 3, for instance, is read at byte 24.
template <typename Fn>
Fn InterfaceEntry(std::size_t word) {
  return reinterpret_cast<Fn>(InterfaceWords()[word]);
}

void ReleaseInterface() {
  plat::ReleasePerfLogging(&g_loggingInterface);
}

std::int32_t OpenLoggingSession(std::uint32_t* session, const char16_t* name, std::uint32_t flags,
                                const PerfSessionSettings* settings) {
  if (!g_loggingInterface) {
    if (!plat::AcquirePerfLogging(&g_loggingInterface)) return kPerfStatusNotFound;
    // The function entries are used only once the version matches; a record of another version is
    // given back at once.
    if (InterfaceWords()[kPerfWordVersion] != 1) {
      ReleaseInterface();
      return kPerfStatusNotFound;
    }
  }
  // Taken before the call so the record is held while the session opens; a nonzero status gives
  // the reference back below.
  plat::AtomicIncrementWord(&InterfaceWords()[kPerfWordRefCount]);
  std::int32_t status =
      InterfaceEntry<PerfLogOpenSessionFn>(kPerfWordOpen)(session, name, flags, settings);
  if (status != 0) {
    if (plat::AtomicDecrementWord(&InterfaceWords()[kPerfWordRefCount]) == 0) ReleaseInterface();
  }
  return status;
}

std::int32_t CloseLoggingSession(std::uint32_t session) {
  if (!g_loggingInterface) return kPerfStatusNotFound;
  std::int32_t status = InterfaceEntry<PerfLogCloseSessionFn>(kPerfWordClose)(session);
  // The reference belongs to the session, so a failed close keeps both it and the interface.
  if (status == 0) {
    if (plat::AtomicDecrementWord(&InterfaceWords()[kPerfWordRefCount]) == 0) ReleaseInterface();
  }
  return status;
}

std::int32_t RegisterLoggingItems(std::uint32_t session, PerfItemRow* rows, std::uint32_t count) {
  if (!g_loggingInterface) return kPerfStatusNotFound;
  return InterfaceEntry<PerfLogRegisterItemsFn>(kPerfWordRegister)(session, rows, count, 0);
}

}  // namespace

void OpenPerfLogging() {
  if (g_useCount == 0 && g_loggingSession == kNoSession) {
    // The log path is copied into local storage for the call.
    char16_t logPath[32];
    plat::StrCopy(logPath, 32, kLogPath);
    PerfSessionSettings settings{};
    settings.version = kSettingsVersion;
    settings.options = kSettingsOptions;
    settings.logPath = logPath;
    std::int32_t status =
        OpenLoggingSession(&g_loggingSession, kScenarioNamespace, kSessionFlags, &settings);
    if (status >= 0) {
      std::copy(std::begin(kPerfItems), std::end(kPerfItems), std::begin(g_items));
      RegisterLoggingItems(g_loggingSession, g_items, kPerfItemCount);
    }
  }
  ++g_useCount;
}

void ClosePerfLogging() {
  // Needs an earlier open: the count is unsigned and would wrap from 0 to 0xFFFFFFFF.
  --g_useCount;
  if (g_useCount == 0 && g_loggingSession != kNoSession) {
    CloseLoggingSession(g_loggingSession);
    g_loggingSession = kNoSession;
  }
}

void OpenPerfHooks() {
  g_scenarioLibrary = plat::LoadLibrary(u"PerfScenario.dll");
  if (g_scenarioLibrary != plat::kNoHandle) {
    g_openScenario = reinterpret_cast<PerfScenarioOpenSessionFn>(
        plat::GetProcAddress(g_scenarioLibrary, "PerfScenarioOpenSession"));
    g_closeScenario = reinterpret_cast<PerfScenarioCloseSessionFn>(
        plat::GetProcAddress(g_scenarioLibrary, "PerfScenarioCloseSession"));
    g_flushMetrics = reinterpret_cast<PerfScenarioFlushMetricsFn>(
        plat::GetProcAddress(g_scenarioLibrary, "PerfScenarioFlushMetrics"));
  }
  OpenPerfLogging();
  if (g_openScenario) g_openScenario(kScenarioNamespace, 1);
}

void ClosePerfHooks() {
  // Runs while the library is still loaded, as the entry points lie inside it.
  if (g_flushMetrics)
    g_flushMetrics(0, &kScenarioGuid, kFlushNamespace, kFlushName, kReportPath, 0, 0);
  if (g_openScenario && g_closeScenario) g_closeScenario(kScenarioNamespace);
  if (g_scenarioLibrary != plat::kNoHandle) plat::FreeLibrary(g_scenarioLibrary);
  // The pointers lead into the freed library and must not outlive it; null also keeps the hooks
  // skipped if a later load fails.
  g_scenarioLibrary = plat::kNoHandle;
  g_openScenario = nullptr;
  g_closeScenario = nullptr;
  g_flushMetrics = nullptr;
  ClosePerfLogging();
}
