/*
 * Takes a snapshot of the stored settings and later prints the values in effect beside it, with a
 * reason where the two differ. Both functions walk kNumberSettings and kStringSettings, so slot i
 * of the snapshot belongs to entry i of its table. The snapshot has to be taken before
 * LoadSettings, which writes defaults back: afterwards a missing value would look like a stored
 * one. The reasons are worked out from the setting's name and the companion flag, not recorded
 * when a value changes.
 */
#include "settings/print_settings.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/base/text.h"
#include "platform/registry/registry.h"
#include "protocol/orvalis_protocol.h"
#include "settings/settings.h"

namespace {

// The same capacity as LoadString uses, terminator included, so a text too long for the one is
// unreadable for the other and counts as not found here.
constexpr std::uint32_t kStringChars = 260;

// Why a value in effect is not the one the file holds: the start's adjustments.
std::string Reason(const char16_t* name, bool companion) {
  // A view compares the characters, where == on the bare pointers would compare addresses. The
  // names tested are those that LoadSettings and UsePlainBackground change after loading; a new
  // adjustment there needs its reason here.
  const std::u16string_view n(name);
  if (n == u"DisplayMode" || n == u"ShowContact")
    return !companion ? "companion mode is off" : "changed at start";
  if (n == u"BkMode" || n == u"BkImage") return "the wallpaper cannot be shown";
  return "changed at start";
}

std::string NumberText(const NumberSetting& setting, std::int32_t value) {
  char text[64];
  if (setting.unit == SettingUnit::kColour) {
    std::snprintf(text, sizeof text, "%d (0x%08X)", static_cast<int>(value),
                  static_cast<unsigned>(static_cast<std::uint32_t>(value)));
  } else if (const char* unit = UnitName(setting.unit)) {
    std::snprintf(text, sizeof text, "%d %s", static_cast<int>(value), unit);
  } else {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  }
  return text;
}

// " (file: none; ...)" for a value the file lacks.
std::string Missing(bool keyFound, bool fromHeight, std::int32_t screenHeight) {
  std::string why = keyFound ? "file: none; " : "no settings file; ";
  if (fromHeight)
    return " (" + why + "the default for a screen " + std::to_string(screenHeight) +
           " pixels high)";
  return " (" + why + "the default)";
}

}  // namespace

void ReadStoredSettings(StoredSettings* stored) {
  *stored = StoredSettings{};
  plat::Hkey key = plat::kNoHandle;
  if (plat::RegCreateKey(plat::HKEY_LOCAL_MACHINE, kSettingsKeyNameW.text,
                         plat::kRegOptionNonVolatile, &key, nullptr) != 0)
    return;
  for (std::uint32_t i = 0; i < kNumberSettingCount; ++i) {
    std::uint32_t type = plat::kRegNone;
    std::uint32_t size = sizeof(std::int32_t);
    // The size is set again for each value because the query overwrites it. A value of another
    // type or length counts as not found, whatever the query left in its slot.
    stored->numberFound[i] =
        plat::RegQueryValue(key, kNumberSettings[i].name, &type, &stored->numbers[i], &size) == 0 &&
        type == plat::kRegDword && size == sizeof(std::int32_t);
  }
  for (std::uint32_t i = 0; i < kStringSettingCount; ++i) {
    char16_t buffer[kStringChars];
    std::uint32_t length = kStringChars;
    if (ReadStringValue(key, kStringSettings[i].name, buffer, &length) == 0) {
      stored->stringFound[i] = true;
      // Kept as UTF-8, the form PrintSettings converts the value in effect to, so that the two can
      // be compared directly.
      stored->strings[i] = plat::ToUtf8(buffer);
    }
  }
  plat::RegCloseKey(key);
  // A key made now (in memory only, when nothing may be written) holds nothing.
  for (bool found : stored->numberFound) stored->keyFound = stored->keyFound || found;
  // Derived from the values, as opening the key creates it when absent. A key with no readable
  // value is therefore reported as "no settings file".
  for (bool found : stored->stringFound) stored->keyFound = stored->keyFound || found;
}

int PrintSettings(std::FILE* out, const SettingsRecord& settings, const StoredSettings& stored,
                  const Screen& screen, bool companion) {
  for (std::uint32_t i = 0; i < kNumberSettingCount; ++i) {
    const NumberSetting& setting = kNumberSettings[i];
    const std::int32_t value = NumberValue(settings, setting);
    std::string line = plat::ToUtf8(setting.name) + " = " + NumberText(setting, value);
    const std::int32_t byDefault = DefaultOf(setting, screen.height);
    // Not stored, and changed after its default was applied, so the line gives both the default
    // and the reason. The stored number is compared only in the last branch, where it is known to
    // have been found.
    if (!stored.numberFound[i] && value != byDefault)
      line += std::string(" (") + (stored.keyFound ? "file: none" : "no settings file") +
              "; default " + std::to_string(byDefault) + "; " + Reason(setting.name, companion) +
              ")";
    else if (!stored.numberFound[i])
      line += Missing(stored.keyFound, setting.fromHeight, screen.height);
    else if (stored.numbers[i] != value)
      line += " (file: " + std::to_string(stored.numbers[i]) + "; " +
              Reason(setting.name, companion) + ")";
    std::fprintf(out, "%s\n", line.c_str());
  }
  for (std::uint32_t i = 0; i < kStringSettingCount; ++i) {
    const StringSetting& setting = kStringSettings[i];
    const std::string value = plat::ToUtf8(settings.*setting.field);
    std::string line = plat::ToUtf8(setting.name) + " = \"" + value + "\"";
    if (!stored.stringFound[i])
      line += Missing(stored.keyFound, false, screen.height);
    else if (stored.strings[i] != value)
      line += " (file: \"" + stored.strings[i] + "\"; " + Reason(setting.name, companion) + ")";
    std::fprintf(out, "%s\n", line.c_str());
  }
  // The results of the single fprintf calls are not looked at: flushing forces out what is still
  // buffered, and the stream's error flag remembers an earlier failure.
  return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
}
