// A stand-in for libPerfLogging.so that records its calls. Its interface record's
// word 0 comes from ORVALIS_PERF_FAKE_WORD0 (default 1), the starting reference count
// from ORVALIS_PERF_FAKE_REFCOUNT (default 0) and the open-session status from
// ORVALIS_PERF_FAKE_OPEN_STATUS (default 0).
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fake_log.h"

using fake_perf::Ascii;
using fake_perf::EnvNumber;
using fake_perf::Log;

namespace {

// Only words 0, 2, 3, 4 and 7 are filled; the rest stay zero. The caller gets a pointer to this
// same array, and nothing in this file changes word 2 after the acquire, so a logged count that
// differs from the starting one was written by the caller.
std::uintptr_t g_record[8];

// Open receives this as an untyped pointer, so the order and width of the fields must match what
// the caller passes. The first three fields take 8 bytes, which puts logPath at offset 8 without
// padding.
struct Settings {
  std::uint16_t version;
  std::uint16_t reserved0;
  std::uint32_t options;
  const char16_t* logPath;
  std::uint64_t reserved1;
};

// Register indexes an untyped array with this type, so its size is the stride: with 8-byte
// pointers, 20 bytes of fields are padded to 24.
struct Row {
  std::uint32_t handle;
  std::uint32_t kind;
  const char16_t* name;
  std::uint32_t flags;
};

std::string Hex(std::uint64_t v) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(v));
  return text;
}

// The call is logged before the status is acted on, so a refused open is recorded too. On a
// nonzero status *session is left untouched.
std::int32_t Open(std::uint32_t* session, const char16_t* name, std::uint32_t flags,
                  const void* settings) {
  const auto* s = static_cast<const Settings*>(settings);
  std::int32_t status = static_cast<std::int32_t>(EnvNumber("ORVALIS_PERF_FAKE_OPEN_STATUS", 0));
  Log("log-open name=" + Ascii(name) + " flags=" + std::to_string(flags) +
      " version=" + std::to_string(s->version) + " options=" + Hex(s->options) +
      " path=" + Ascii(s->logPath) + " reserved=" + std::to_string(s->reserved0 + s->reserved1) +
      " refcount=" + std::to_string(g_record[2]) + " status=" + std::to_string(status));
  if (status == 0) *session = 42;
  return status;
}

std::int32_t Close(std::uint32_t session) {
  Log("log-close session=" + std::to_string(session) + " refcount=" + std::to_string(g_record[2]));
  return 0;
}

// All rows go on a single line, so one call remains one entry in the log however many rows it
// passes.
std::int32_t Register(std::uint32_t session, void* rows, std::uint32_t count, std::uint32_t flags) {
  const auto* r = static_cast<const Row*>(rows);
  std::string line = "log-register session=" + std::to_string(session) +
                     " count=" + std::to_string(count) + " flags=" + std::to_string(flags);
  for (std::uint32_t i = 0; i < count; ++i)
    line += " [" + Hex(r[i].handle) + "," + std::to_string(r[i].kind) + "," + Ascii(r[i].name) +
            "," + Hex(r[i].flags) + "]";
  Log(line);
  return 0;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* PerfLoggingAcquire(void** slot,
                                                                std::uint32_t reserved) {
  // Clearing first keeps a count left by an earlier acquire in the same process from leaking into
  // this one.
  std::memset(g_record, 0, sizeof g_record);
  g_record[0] = static_cast<std::uintptr_t>(EnvNumber("ORVALIS_PERF_FAKE_WORD0", 1));
  g_record[2] = static_cast<std::uintptr_t>(EnvNumber("ORVALIS_PERF_FAKE_REFCOUNT", 0));
  g_record[3] = reinterpret_cast<std::uintptr_t>(&Open);
  g_record[4] = reinterpret_cast<std::uintptr_t>(&Close);
  g_record[7] = reinterpret_cast<std::uintptr_t>(&Register);
  Log("log-acquire reserved=" + std::to_string(reserved));
  *slot = g_record;
  return g_record;
}

// Only the caller's slot is cleared; the record keeps its contents, so the count logged here is
// the one the caller left in word 2.
__attribute__((visibility("default"))) void PerfLoggingRelease(void** slot) {
  Log("log-release refcount=" + std::to_string(g_record[2]));
  *slot = nullptr;
}

}  // extern "C"
