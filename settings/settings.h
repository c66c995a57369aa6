// The configuration record, filled once at start from the registry key
// HKEY_LOCAL_MACHINE "Software\Kestrin\Quillmere", and the screen size.
#pragma once
#include <cstdint>

#include "platform/base/types.h"

// One field per registry value, named exactly like the value, in table order:
// 47 numbers, then the two strings. Flags are on when non-zero.
struct SettingsRecord {
  std::int32_t DisplayMode;
  std::int32_t ShowTrailing;
  std::int32_t ShowData;
  std::int32_t ShowContact;
  std::int32_t RawOffsetX;
  std::int32_t RawOffsetY;
  std::int32_t GestureOffsetX;
  std::int32_t GestureOffsetY;
  std::int32_t ButtonX;
  std::int32_t ButtonY;
  std::int32_t GestInfoPan_X;
  std::int32_t GestInfoPan_Y;
  std::int32_t GestInfoScroll_X;
  std::int32_t GestInfoScroll_Y;
  std::int32_t GestInfoSelect_X;
  std::int32_t GestInfoSelect_Y;
  std::int32_t GestInfoDblSelect_X;
  std::int32_t GestInfoDblSelect_Y;
  std::int32_t GestInfoHold_X;
  std::int32_t GestInfoHold_Y;
  plat::ColorRef GestInfoBkColor;
  plat::ColorRef GestInfoBkColor_2;
  plat::ColorRef GestInfoDisTxtColor;
  std::int32_t WindowX;
  std::int32_t WindowY;
  std::int32_t BkMode;
  plat::ColorRef BkColor;
  plat::ColorRef DMColor;
  plat::ColorRef PANColor;
  plat::ColorRef SCROLLColor;
  plat::ColorRef SELECTColor;
  plat::ColorRef DSELECTColor;
  plat::ColorRef HOLDColor;
  std::int32_t ShowDM;
  std::int32_t ShowPAN;
  std::int32_t ShowSCROLL;
  std::int32_t ShowSELECT;
  std::int32_t ShowDSELECT;
  std::int32_t ShowHOLD;
  std::int32_t ShowGestureIcons;
  std::int32_t ShowStatistics;
  std::int32_t ShowInitialWarning;
  std::int32_t ShowIDWarning;
  std::int32_t ShowContactsWarning;
  std::uint32_t ContactsMin;  // quarter pixels, compared unsigned
  std::uint32_t ContactsMax;
  std::int32_t MacroMode;
  char16_t* FileName;  // heap copies owned by the record
  char16_t* BkImage;
};

// BkMode: the background is BkColor, with the wallpaper on it in kBkModeWallpaper; any
// other mode leaves the canvas as it is.
constexpr std::int32_t kBkModeColor = 0;
constexpr std::int32_t kBkModeWallpaper = 1;

// The record the viewer runs with: it owns the copies of its two strings.
struct ViewerSettings : SettingsRecord {
  ViewerSettings() : SettingsRecord{} {}
  ~ViewerSettings();
  ViewerSettings(const ViewerSettings&) = delete;
  ViewerSettings& operator=(const ViewerSettings&) = delete;
};

// The screen the viewer covers.
struct Screen {
  std::int32_t width = 0;
  std::int32_t height = 0;
  plat::Rect rect{};  // (0, 0, width, height)
};

// Fills `settings` and `screen` (from the display's metrics); writes every missing default
// back. Outside companion mode (`companion` false) DisplayMode 1 and 3 run as 2 and
// ShowContact is off: raw contacts arrive only from a companion. A second load frees the
// strings of the first. The wallpaper of BkMode 1 is loaded by the caller right after
// (LoadSelectedWallpaper).
void LoadSettings(ViewerSettings& settings, Screen& screen, bool companion);

// The background without a wallpaper: BkMode 0 and an empty BkImage, in memory only (the
// registry keeps what it holds). For a BkMode 1 whose wallpaper could not be loaded.
void UsePlainBackground(ViewerSettings& settings);

// Reads one string value into `buffer`. `length`: in, the capacity in characters; out,
// the characters stored including the terminator (0 on failure or for zero bytes of
// data). 0 on success, the query's own code when it fails, 13 for a bad type, an odd byte
// count or a missing terminator.
std::int32_t ReadStringValue(plat::Hkey key, const char16_t* name, char16_t* buffer,
                             std::uint32_t* length);
