// The binary interface of the platform's performance tools, as providers built by others
// implement it on this 64-bit platform: C calling convention, UTF-16 wide strings,
// 32-bit values as uint32_t and statuses as int32_t.
#pragma once
#include <cstddef>
#include <cstdint>

extern "C" {

// Exported by libPerfScenario.so.
typedef std::int32_t (*PerfScenarioOpenSessionFn)(const char16_t* ns, std::uint32_t startNow);
typedef std::int32_t (*PerfScenarioCloseSessionFn)(const char16_t* ns);
typedef std::int32_t (*PerfScenarioFlushMetricsFn)(std::uint32_t closeAll, const void* scenarioGuid,
                                                   const char16_t* ns, const char16_t* name,
                                                   const char16_t* reportPath,
                                                   std::uint32_t reserved1,
                                                   std::uint32_t reserved2);

// Exported by libPerfLogging.so: fills in the interface pointer (and returns it), or
// returns null; the release clears it.
typedef void* (*PerfLoggingAcquireFn)(void** slot, std::uint32_t reserved);
typedef void (*PerfLoggingReleaseFn)(void** slot);

// Entries of the shared performance-logging interface record.
typedef std::int32_t (*PerfLogOpenSessionFn)(std::uint32_t* session, const char16_t* name,
                                             std::uint32_t flags, const void* settings);
typedef std::int32_t (*PerfLogCloseSessionFn)(std::uint32_t session);
typedef std::int32_t (*PerfLogRegisterItemsFn)(std::uint32_t session, void* rows,
                                               std::uint32_t count, std::uint32_t flags);
}

// The interface record is an array of pointer-sized words, counted from 0.
constexpr std::size_t kPerfWordVersion = 0;   // must hold 1
constexpr std::size_t kPerfWordRefCount = 2;  // changed only atomically
constexpr std::size_t kPerfWordOpen = 3;
constexpr std::size_t kPerfWordClose = 4;
constexpr std::size_t kPerfWordRegister = 7;
constexpr std::size_t kPerfInterfaceWords = 8;

// One registered item: 24 bytes with natural alignment.
struct PerfItemRow {
  std::uint32_t handle;  // all bits set until registration fills it in
  std::uint32_t kind;    // 0 intervals, 1 counts or samples
  const char16_t* name;
  std::uint32_t flags;
};
static_assert(sizeof(PerfItemRow) == 24);

// The session settings record: 24 bytes, the log path's address at byte 8.
struct PerfSessionSettings {
  std::uint16_t version;  // 1
  std::uint16_t reserved0;
  std::uint32_t options;  // 0x22002
  const char16_t* logPath;
  std::uint64_t reserved1;
};
static_assert(sizeof(PerfSessionSettings) == 24);
static_assert(offsetof(PerfSessionSettings, logPath) == 8);

// The usual 16-byte GUID layout.
struct PerfGuid {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::uint8_t data4[8];
};
static_assert(sizeof(PerfGuid) == 16);

constexpr std::int32_t kPerfStatusNotFound = static_cast<std::int32_t>(0x80070485);
