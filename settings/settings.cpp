/*
 * Loads the record value by value along the two settings tables, and writes a default back to the
 * registry for a value that cannot be read. The companion rules and the plain background are
 * applied afterwards and change memory only, so the registry keeps the user's choice. The two
 * strings are heap copies owned by the record, which is why code that replaces them frees the old
 * ones first. Without a key the same path runs on defaults alone.
 */
#include "settings/settings.h"

#include <cstring>

#include "core/text_helpers.h"
#include "platform/base/error.h"
#include "platform/base/memory.h"
#include "platform/base/metrics.h"
#include "platform/registry/registry.h"
#include "protocol/orvalis_protocol.h"
#include "settings/settings_table.h"

ViewerSettings::~ViewerSettings() {
  plat::LocalFree(FileName);
  plat::LocalFree(BkImage);
}

namespace {

constexpr const char16_t* kSettingsKey = kSettingsKeyNameW.text;
constexpr std::uint32_t kStringBufferChars = 260;
constexpr std::int32_t kModeRaw = 1;
constexpr std::int32_t kModeRawAndMarks = 3;
constexpr std::int32_t kModeMarks = 2;

void LoadNumber(plat::Hkey key, const NumberSetting& setting, SettingsRecord& settings,
                std::int32_t screenHeight) {
  void* field = NumberField(settings, setting);
  if (key) {
    std::uint32_t type = plat::kRegNone;
    std::uint32_t size = sizeof(std::int32_t);
    // The query writes straight into the field. After a failure or a wrong type the default below
    // overwrites whatever it left there.
    if (plat::RegQueryValue(key, setting.name, &type, field, &size) == 0 && type == plat::kRegDword)
      return;  // used exactly as stored
  }
  std::int32_t value = DefaultOf(setting, screenHeight);
  std::memcpy(field, &value, sizeof value);
  // Once written back, a default that depends on the screen height counts as stored, and later
  // loads keep it even on a screen of another height.
  if (key) plat::RegSetValue(key, setting.name, plat::kRegDword, field, sizeof value);
}

void LoadString(plat::Hkey key, const StringSetting& setting, SettingsRecord& settings) {
  char16_t buffer[kStringBufferChars];
  std::uint32_t length = kStringBufferChars;
  if (key && ReadStringValue(key, setting.name, buffer, &length) == 0) {
    settings.*setting.field = DuplicateString(buffer);
    return;
  }
  char16_t* empty = DuplicateString(u"");
  settings.*setting.field = empty;
  // Without a copy there is nothing to write back; the field stays without text.
  if (key && empty) plat::RegSetValue(key, setting.name, plat::kRegString, empty, sizeof(char16_t));
}

}  // namespace

void LoadSettings(ViewerSettings& settings, Screen& screen, bool companion) {
  // The metrics come first because some defaults are computed from the screen height.
  screen.width = plat::GetSystemMetric(plat::kMetricScreenWidth);
  screen.height = plat::GetSystemMetric(plat::kMetricScreenHeight);
  plat::SetRect(&screen.rect, 0, 0, screen.width, screen.height);

  // The program loads once; a repeated load (tests) frees the copies of the last one.
  plat::LocalFree(settings.FileName);
  plat::LocalFree(settings.BkImage);
  // Frees must come before this, as it clears both pointers. The cast assigns the base part alone,
  // since ViewerSettings itself cannot be assigned.
  static_cast<SettingsRecord&>(settings) = SettingsRecord{};

  plat::Hkey key = plat::kNoHandle;
  if (plat::RegCreateKey(plat::HKEY_LOCAL_MACHINE, kSettingsKey, plat::kRegOptionNonVolatile, &key,
                         nullptr) != 0)
    key = plat::kNoHandle;  // carry on: every value takes its default, nothing is written

  for (const NumberSetting& setting : kNumberSettings)
    LoadNumber(key, setting, settings, screen.height);
  for (const StringSetting& setting : kStringSettings) LoadString(key, setting, settings);

  // Done after the loads have written their defaults: a stored DisplayMode of 3 runs as 2 here and
  // is still 3 in the registry.
  if (!companion) {
    if (settings.DisplayMode == kModeRaw || settings.DisplayMode == kModeRawAndMarks)
      settings.DisplayMode = kModeMarks;
    settings.ShowContact = 0;
  }

  if (key) plat::RegCloseKey(key);
}

void UsePlainBackground(ViewerSettings& settings) {
  settings.BkMode = kBkModeColor;
  plat::LocalFree(settings.BkImage);
  settings.BkImage = DuplicateString(u"");
}

std::int32_t ReadStringValue(plat::Hkey key, const char16_t* name, char16_t* buffer,
                             std::uint32_t* length) {
  if (!buffer || !length) return static_cast<std::int32_t>(plat::kErrorInvalidParameter);
  const std::uint32_t capacity = *length;
  *length = 0;
  // Twice the capacity in bytes, held to what a 32-bit size can say.
  const std::uint64_t bytes = static_cast<std::uint64_t>(capacity) * sizeof(char16_t);
  // The query takes bytes and returns the bytes used in the same variable: a capacity of 260
  // characters goes in as 520.
  std::uint32_t size = bytes > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(bytes);
  std::uint32_t type = plat::kRegNone;
  std::int32_t result = plat::RegQueryValue(key, name, &type, buffer, &size);
  if (result != 0) return result;
  if (type != plat::kRegString && type != plat::kRegExpandString)
    return static_cast<std::int32_t>(plat::kErrorInvalidData);
  if (size == 0) {
    if (capacity > 0) buffer[0] = 0;
    return 0;
  }
  // Registry strings may lack a terminator. The odd test runs first, so at least 2 bytes remain
  // and the index cannot drop below 0. "abc" takes 8 bytes: buffer[3] must be 0, and the length
  // becomes 4.
  if (size % 2 != 0 || buffer[size / 2 - 1] != 0)
    return static_cast<std::int32_t>(plat::kErrorInvalidData);
  *length = size / 2;
  return 0;
}
