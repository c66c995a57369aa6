#include "settings/print_settings.h"

#include <cstdint>

#include "platform/base/text.h"
#include "settings/settings.h"
#include "settings/settings_table.h"

namespace {

void PrintNumber(std::FILE* out, const SettingsRecord& settings, const NumberSetting& setting) {
  const std::int32_t value = NumberValue(settings, setting);
  std::fprintf(out, "%s = %d", plat::ToUtf8(setting.name).c_str(), static_cast<int>(value));
  if (setting.unit == SettingUnit::kColour)
    std::fprintf(out, " (0x%08X)", static_cast<unsigned>(static_cast<std::uint32_t>(value)));
  else if (const char* unit = UnitName(setting.unit))
    std::fprintf(out, " %s", unit);
  std::fputc('\n', out);
}

}  // namespace

int PrintSettings(std::FILE* out, const SettingsRecord& settings) {
  for (const NumberSetting& setting : kNumberSettings) PrintNumber(out, settings, setting);
  for (const StringSetting& setting : kStringSettings)
    std::fprintf(out, "%s = \"%s\"\n", plat::ToUtf8(setting.name).c_str(),
                 plat::ToUtf8(settings.*setting.field).c_str());
  return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
}
