// The 49 registry values of the Settings record, in the order they are read and printed.
#pragma once
#include <cstddef>
#include <cstdint>

#include "settings/settings.h"

struct NumberSetting {
  const char16_t* name;
  std::size_t offset;  // of the 32-bit field in SettingsRecord
  std::int32_t value;  // the default, or what ScreenHeight loses when fromHeight
  bool fromHeight;     // default is ScreenHeight - value
};

struct StringSetting {
  const char16_t* name;
  char16_t* SettingsRecord::*field;
};

constexpr std::uint32_t kNumberSettingCount = 47;
constexpr std::uint32_t kStringSettingCount = 2;
extern const NumberSetting kNumberSettings[kNumberSettingCount];
extern const StringSetting kStringSettings[kStringSettingCount];

// The default of `setting` on a screen `screenHeight` pixels high.
std::int32_t DefaultOf(const NumberSetting& setting, std::int32_t screenHeight);
// The 32-bit field of `setting` in `record`, as raw storage.
void* NumberField(SettingsRecord& record, const NumberSetting& setting);
std::int32_t NumberValue(const SettingsRecord& record, const NumberSetting& setting);
