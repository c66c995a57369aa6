/*
 * Links a gesture kind to the settings that hold its colour and its mark gate, by a search through
 * a fixed table.
 */
#include "render/gesture_colors.h"

#include "platform/gesture/gesture.h"

namespace {

constexpr GestureColor kGestureColors[] = {
    {plat::kGidPan, &SettingsRecord::PANColor, &SettingsRecord::ShowPAN},
    {plat::kGidScroll, &SettingsRecord::SCROLLColor, &SettingsRecord::ShowSCROLL},
    {plat::kGidHold, &SettingsRecord::HOLDColor, &SettingsRecord::ShowHOLD},
    {plat::kGidSelect, &SettingsRecord::SELECTColor, &SettingsRecord::ShowSELECT},
    {plat::kGidDoubleSelect, &SettingsRecord::DSELECTColor, &SettingsRecord::ShowDSELECT},
    {plat::kGidDirectManipulation, &SettingsRecord::DMColor, &SettingsRecord::ShowDM},
};

}  // namespace

// The entry has static storage, so the pointer stays valid; the colour itself is read through
// Settings at each use.
const GestureColor* FindGestureColor(std::uint32_t gestureId) {
  for (const GestureColor& entry : kGestureColors) {
    if (entry.gestureId == gestureId) return &entry;
  }
  return nullptr;
}
