// The application's own window messages.
#pragma once
#include <cstdint>

#include "protocol/orvalis_protocol.h"

constexpr std::uint32_t WM_APP_COMPANION = kCompanionMessage;  // from outside: the companion is up
constexpr std::uint32_t WM_APP_STATISTICS = 0x8001;            // a BEGIN..END session ended
constexpr std::uint32_t WM_APP_CONTACTS_WARNING = 0x8002;      // first parameter 1: no contact size
constexpr std::uint32_t WM_APP_LIVE_CONTACTS = 0x8003;         // live view: raw packets are waiting
constexpr std::uint32_t WM_APP_LIVE_FRAME = 0x8004;            // live view: a display refresh began
constexpr std::uint32_t WM_APP_CLEAR_CONTACTS = 0x8010;        // from outside: wipe the live trails
