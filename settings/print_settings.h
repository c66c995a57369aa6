// --print-settings: for each of the Settings' values, in table order, what is in effect
// and, where the settings file holds something else or nothing, what it holds and why
// the two differ. Nothing is written.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "settings/settings.h"
#include "settings/settings_table.h"

// What the settings file holds, read before LoadSettings fills in what is missing.
struct StoredSettings {
  bool keyFound = false;  // anything at all stored
  bool numberFound[kNumberSettingCount] = {};
  std::int32_t numbers[kNumberSettingCount] = {};
  bool stringFound[kStringSettingCount] = {};
  std::string strings[kStringSettingCount];  // UTF-8
};

// Reads the settings key as it is (it opens, never writes); values that are missing or
// of another type are marked not found.
void ReadStoredSettings(StoredSettings* stored);

// One "Name = value" line per value of `settings` (loaded on `screen`, in companion
// mode or not): numbers as signed decimals followed by their unit
// where they have one ("-15 pixels"); colours also as the colour reference beside it
// ("255 (0x000000FF)"); strings in double quotes. Where the value in effect is not the
// stored one, the line goes on with what the file holds and why: "DisplayMode = 2 (file:
// 1; companion mode is off)", "ButtonY = 400 pixels (file: none; the default for a
// screen 480 pixels high)". 0 on success, 1 when writing to `out` failed.
int PrintSettings(std::FILE* out, const SettingsRecord& settings, const StoredSettings& stored,
                  const Screen& screen, bool companion);
