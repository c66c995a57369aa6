// The gesture engine's thresholds: distances in mils (thousandths of an inch), times in
// milliseconds, speeds in dp (1/160 inch) per second. The defaults follow the platform's
// documented metrics (select, hold, double select) and Android's and Chromium's (slop,
// flick) where the platform documents none.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

struct GestureMetrics {
  std::uint32_t slopMils = 50;             // movement that still counts as holding still
  std::uint32_t selectMaxMs = 900;         // a lift within this is a SELECT
  std::uint32_t holdMs = 901;              // still this long: HOLD
  std::uint32_t doubleSelectMs = 350;      // between the ups of two SELECTs
  std::uint32_t doubleSelectMils = 625;    // between the two SELECTs
  std::uint32_t flickMaxMs = 250;          // a flick's contact lasts at most this
  std::uint32_t flickMinTravelMils = 198;  // and travels at least this
  std::uint32_t flickMinSpeedDp = 50;      // at more than this (dp per second)
  std::uint32_t flickWindowMs = 100;       // the speed is fitted over the last this
  std::uint32_t flickStaleMs = 80;         // no flick when the last move is older
  std::uint32_t rotateThresholdDeg = 5;    // two fingers turning by more: ROTATE
};

// Parses "name = value" lines ('#' starts a comment) over the defaults. False with
// "<source>:<line>: ..." in *error for an unknown name or a bad value.
bool ParseGestureMetrics(std::string_view text, const std::string& source, GestureMetrics* metrics,
                         std::string* error);
bool LoadGestureMetrics(const std::string& path, GestureMetrics* metrics, std::string* error);

}  // namespace plat
