// The DataReadout text and the warning output.
#pragma once
#include <cstdint>

#include "core/viewer_windows.h"
#include "platform/gesture/gesture.h"
#include "settings/settings.h"
#include "touch/touch_types.h"

struct ReadoutStateRecord {
  plat::GestureRecord lastGesture;
  TouchPacket lastPacket;
};

// The DataReadout: the window, the settings that gate it and what it shows.
struct Readout {
  const SettingsRecord& settings;
  const ViewerWindows& windows;
  ReadoutStateRecord state{};
};

// With ShowData on, keeps `record` as the last gesture and/or `packet` as the last packet
// and writes both to the DataReadout (the gesture line, then one line per contact); with
// both null clears the kept state and the DataReadout. Does nothing with ShowData off.
void UpdateDataReadout(Readout& readout, const plat::GestureRecord* record,
                       const TouchPacket* packet);
// The contact lines of one raw packet: UpdateDataReadout(readout, nullptr, &packet), with
// `readout` a Readout. The drain of raw contacts calls it for each packet.
void ShowPacketInReadout(const TouchPacket& packet, void* readout);
// Writes `text` to the debug output, sounds the exclamation alert when `beep` is non-zero
// and, with ShowData on, shows `text` in the DataReadout.
void ShowWarning(const Readout& readout, const char16_t* text, std::uint32_t beep);
