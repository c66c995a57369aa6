#include "settings/print_settings.h"

#include "platform/base/text.h"
#include "settings/settings.h"
#include "settings/settings_table.h"

int PrintSettings(std::FILE* out) {
  for (const NumberSetting& setting : kNumberSettings)
    std::fprintf(out, "%s = %d\n", plat::ToUtf8(setting.name).c_str(),
                 static_cast<int>(NumberValue(Settings, setting)));
  for (const StringSetting& setting : kStringSettings)
    std::fprintf(out, "%s = \"%s\"\n", plat::ToUtf8(setting.name).c_str(),
                 plat::ToUtf8(Settings.*setting.field).c_str());
  return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
}
