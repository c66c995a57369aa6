// The gesture kinds the viewer knows, in one table: identifier, name, the settings of its
// colour and of its marks, and its label in the statistics line. The brushes, the
// per-kind counters, the colours and the statistics line all come from it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/base/types.h"
#include "platform/gesture/gesture.h"
#include "settings/settings.h"

struct GestureKind {
  std::uint32_t id;
  const char16_t* name;                    // as the DataReadout writes it
  plat::ColorRef SettingsRecord::*color;   // null for kinds drawn in no colour of their own
  std::int32_t SettingsRecord::*markGate;  // the Show setting of its marks, with the colour
  const char16_t* statisticsLabel;         // null for kinds the statistics line leaves out
};

// In the order of the statistics line for the kinds that have a label.
inline constexpr GestureKind kGestureKinds[] = {
    {plat::kGidBegin, u"BEGIN", nullptr, nullptr, nullptr},
    {plat::kGidEnd, u"END", nullptr, nullptr, nullptr},
    {plat::kGidPan, u"PAN", &SettingsRecord::PANColor, &SettingsRecord::ShowPAN, u"Pan"},
    {plat::kGidRotate, u"ROTATE", nullptr, nullptr, nullptr},
    {plat::kGidScroll, u"SCROLL", &SettingsRecord::SCROLLColor, &SettingsRecord::ShowSCROLL,
     u"Scroll"},
    {plat::kGidDirectManipulation, u"DIRECT MANIPULATION", &SettingsRecord::DMColor,
     &SettingsRecord::ShowDM, u"Direct Manipulation"},
    {plat::kGidHold, u"HOLD", &SettingsRecord::HOLDColor, &SettingsRecord::ShowHOLD, u"Hold"},
    {plat::kGidSelect, u"SELECT", &SettingsRecord::SELECTColor, &SettingsRecord::ShowSELECT,
     u"Select"},
    {plat::kGidDoubleSelect, u"DOUBLE SELECT", &SettingsRecord::DSELECTColor,
     &SettingsRecord::ShowDSELECT, u"Double Select"},
};

// One past the highest identifier of the table: the size of every table by identifier.
inline constexpr std::uint32_t kGestureIdCount = [] {
  std::uint32_t highest = 0;
  for (const GestureKind& kind : kGestureKinds) highest = kind.id > highest ? kind.id : highest;
  return highest + 1;
}();

// The kind of `id`, or null for an identifier without one.
constexpr const GestureKind* FindGestureKind(std::uint32_t id) {
  for (const GestureKind& kind : kGestureKinds) {
    if (kind.id == id) return &kind;
  }
  return nullptr;
}
