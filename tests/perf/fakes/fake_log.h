// Shared by the fake performance providers: every call is appended as one line to the
// file named by ORVALIS_PERF_FAKE_LOG, so a test can check the calls and their order.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fake_perf {

inline std::string Ascii(const char16_t* text) {
  if (!text) return "(null)";
  std::string out;
  for (; *text; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}

inline void Log(const std::string& line) {
  const char* path = std::getenv("ORVALIS_PERF_FAKE_LOG");
  if (!path) return;
  if (std::FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

inline long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 0) : fallback;
}

}  // namespace fake_perf
