// The 49 registry values of the Settings record, in the order they are read and printed.
#pragma once
#include <cstddef>
#include <cstdint>

#include "settings/settings.h"

// What a number measures: positions and offsets are screen pixels, the contact size
// limits quarter pixels (the unit of the touch records); colours are colour references
// 0x00BBGGRR. Flags, modes and the values stored only have none.
enum class SettingUnit : std::uint8_t { kNone, kPixels, kQuarterPixels, kColour };

struct NumberSetting {
  const char16_t* name;
  std::size_t offset;  // of the 32-bit field in SettingsRecord
  std::int32_t value;  // the default, or what ScreenHeight loses when fromHeight
  bool fromHeight;     // default is ScreenHeight - value
  SettingUnit unit;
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
// The value of `setting` in `record`.
std::int32_t NumberValue(const SettingsRecord& record, const NumberSetting& setting);
// The unit as a user reads it ("pixels"), or nullptr for a number without one and for
// colours, whose form tells what they are.
const char* UnitName(SettingUnit unit);
