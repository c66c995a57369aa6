/*
 * Describes each registry value once, as a row with its name, its place in SettingsRecord and, for
 * numbers, default and unit. Loading and printing walk these rows in order and reach the number
 * fields by byte offset through NumberField and NumberValue, so neither has code for a single
 * setting.
 */
#include "settings/settings_table.h"

#include <cstring>

// Name and offset both come from the one field argument, so they cannot drift apart: DisplayMode
// gives u"DisplayMode" and that field's offset. The field must be four bytes wide, since loading
// and NumberValue copy exactly that many.
#define ORV_NUMBER(field, value, fromHeight, unit) \
  { u## #field, offsetof(SettingsRecord, field), value, fromHeight, SettingUnit::unit }

// With `true` in the third place the default is a distance up from the bottom of the screen.
// Contact limits are in quarter pixels: 12 is 3 pixels and 80 is 20. The table must have as many
// rows as its count, since missing ones would be zeroed entries without a name.
const NumberSetting kNumberSettings[kNumberSettingCount] = {
    ORV_NUMBER(DisplayMode, 2, false, kNone),
    ORV_NUMBER(ShowTrailing, 1, false, kNone),
    ORV_NUMBER(ShowData, 1, false, kNone),
    ORV_NUMBER(ShowContact, 0, false, kNone),
    ORV_NUMBER(RawOffsetX, 0, false, kPixels),
    ORV_NUMBER(RawOffsetY, -15, false, kPixels),
    ORV_NUMBER(GestureOffsetX, 0, false, kPixels),
    ORV_NUMBER(GestureOffsetY, -10, false, kPixels),
    ORV_NUMBER(ButtonX, 40, false, kPixels),
    ORV_NUMBER(ButtonY, 80, true, kPixels),
    ORV_NUMBER(GestInfoPan_X, 20, false, kPixels),
    ORV_NUMBER(GestInfoPan_Y, 360, true, kPixels),
    ORV_NUMBER(GestInfoScroll_X, 20, false, kPixels),
    ORV_NUMBER(GestInfoScroll_Y, 300, true, kPixels),
    ORV_NUMBER(GestInfoSelect_X, 20, false, kPixels),
    ORV_NUMBER(GestInfoSelect_Y, 240, true, kPixels),
    ORV_NUMBER(GestInfoDblSelect_X, 20, false, kPixels),
    ORV_NUMBER(GestInfoDblSelect_Y, 180, true, kPixels),
    ORV_NUMBER(GestInfoHold_X, 20, false, kPixels),
    ORV_NUMBER(GestInfoHold_Y, 120, true, kPixels),
    ORV_NUMBER(GestInfoBkColor, 0x999999, false, kColour),
    ORV_NUMBER(GestInfoBkColor_2, 0xE6E6E6, false, kColour),
    ORV_NUMBER(GestInfoDisTxtColor, 0xE6E6E6, false, kColour),
    ORV_NUMBER(WindowX, 20, false, kPixels),
    ORV_NUMBER(WindowY, 90, true, kPixels),
    ORV_NUMBER(BkMode, 1, false, kNone),
    ORV_NUMBER(BkColor, 0xFFFFFF, false, kColour),
    ORV_NUMBER(DMColor, 0x999999, false, kColour),
    ORV_NUMBER(PANColor, 0x0000FF, false, kColour),
    ORV_NUMBER(SCROLLColor, 0x00FF00, false, kColour),
    ORV_NUMBER(SELECTColor, 0xFF00FF, false, kColour),
    ORV_NUMBER(DSELECTColor, 0x00FFFF, false, kColour),
    ORV_NUMBER(HOLDColor, 0xFFFF00, false, kColour),
    ORV_NUMBER(ShowDM, 0, false, kNone),
    ORV_NUMBER(ShowPAN, 1, false, kNone),
    ORV_NUMBER(ShowSCROLL, 1, false, kNone),
    ORV_NUMBER(ShowSELECT, 1, false, kNone),
    ORV_NUMBER(ShowDSELECT, 1, false, kNone),
    ORV_NUMBER(ShowHOLD, 1, false, kNone),
    ORV_NUMBER(ShowGestureIcons, 1, false, kNone),
    ORV_NUMBER(ShowStatistics, 1, false, kNone),
    ORV_NUMBER(ShowInitialWarning, 1, false, kNone),
    ORV_NUMBER(ShowIDWarning, 0, false, kNone),
    ORV_NUMBER(ShowContactsWarning, 0, false, kNone),
    ORV_NUMBER(ContactsMin, 12, false, kQuarterPixels),
    ORV_NUMBER(ContactsMax, 80, false, kQuarterPixels),
    ORV_NUMBER(MacroMode, 20871, false, kNone),
};

#undef ORV_NUMBER

const StringSetting kStringSettings[kStringSettingCount] = {
    {u"FileName", &SettingsRecord::FileName},
    {u"BkImage", &SettingsRecord::BkImage},
};

// ButtonY, with 80 from the bottom, becomes 400 on a screen 480 high.
std::int32_t DefaultOf(const NumberSetting& setting, std::int32_t screenHeight) {
  if (!setting.fromHeight) return setting.value;
  // Wrap-around subtraction: defined for any screen height.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(screenHeight) -
                                   static_cast<std::uint32_t>(setting.value));
}

// The offset counts bytes, hence the cast before the addition.
void* NumberField(SettingsRecord& record, const NumberSetting& setting) {
  return reinterpret_cast<unsigned char*>(&record) + setting.offset;
}

// Null tells PrintNumber to add no unit; it handles colours itself before asking.
const char* UnitName(SettingUnit unit) {
  switch (unit) {
    case SettingUnit::kPixels:
      return "pixels";
    case SettingUnit::kQuarterPixels:
      return "quarter pixels";
    case SettingUnit::kNone:
    case SettingUnit::kColour:
      break;
  }
  return nullptr;
}

// Copied bytewise because the field may be unsigned: a ContactsMax above 0x7FFFFFFF comes out
// negative.
std::int32_t NumberValue(const SettingsRecord& record, const NumberSetting& setting) {
  std::int32_t v;
  std::memcpy(&v, reinterpret_cast<const unsigned char*>(&record) + setting.offset, sizeof v);
  return v;
}
