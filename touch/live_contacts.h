// The live view's contacts: one fixed table of contacts by identifier, fed by every raw
// packet as it is drained (and by the display's pointer contacts), holding what is still
// to be drawn of each trail, the figures of the header strip and the three-finger tap.
// Nothing here allocates.
#pragma once
#include <cstdint>

constexpr std::uint32_t kLiveSlots = 32;
constexpr std::uint32_t kLiveStepsPerContact = 64;  // trail points kept between two draws
constexpr std::uint32_t kLiveRateBuckets = 20;      // report rate: 20 x 50 ms
constexpr std::uint64_t kLiveRateBucketUs = 50000;
constexpr std::uint64_t kTapMaxUs = 500000;  // a three-finger tap: all down and up within this
constexpr std::int32_t kTapSlopPixels = 20;  // ... each moving no further than this

enum class LiveStepKind : std::uint8_t { kDown, kMove, kUp };
struct LiveStep {
  std::int32_t x, y;  // client pixels
  LiveStepKind kind;
};

struct LiveContact {
  bool used;
  bool down;
  std::uint32_t id;
  std::int32_t x, y;  // where it is now, client pixels
  bool sized;
  std::int32_t cx, cy;        // its size in pixels, when sized
  std::int32_t downX, downY;  // where it went down
  bool hasDrawn;              // the trail was drawn up to (drawnX, drawnY)
  std::int32_t drawnX, drawnY;
  std::uint64_t lastUs;                  // time of its last report
  std::uint32_t lastDeviceMs;            // the device's time of its last report (0: none)
  std::uint32_t velocity;                // pixels per second over its last move
  std::uint64_t touched;                 // order of the last report, to reuse the oldest slot
  LiveStep steps[kLiveStepsPerContact];  // not drawn yet, oldest first
  std::uint32_t stepCount;
};

struct LiveContactsRecord {
  LiveContact slots[kLiveSlots];
  std::uint32_t downNow;
  std::uint32_t mostDown;    // most contacts down at once since the last clear
  std::int32_t latest = -1;  // slot of the most recent contact, -1 for none
  std::uint64_t order;
  std::uint32_t rate[kLiveRateBuckets];
  std::uint64_t rateBucket;  // index of the newest bucket counted in
  // The touch from the first contact down to the last one up, for the three-finger tap.
  std::uint64_t touchStartUs;
  std::uint32_t touchMostDown;
  bool touchMoved;
  bool clearWanted;  // a three-finger tap asked for a clear
  // Checks that failed since the last clear.
  bool sizeCheckFailed;
  bool duplicateIdFailed;
};

// One contact report in client pixels; flags as TouchPoint.dwFlags (UP lifts it).
struct LiveInput {
  std::uint32_t id;
  std::int32_t x, y;
  std::uint32_t flags;
  bool sized;
  std::int32_t cx, cy;  // pixels
  std::uint32_t deviceMs;
  std::uint64_t timeUs;
};
void LiveContactInput(LiveContactsRecord& live, const LiveInput& input);
// One report of the device (a packet, a pointer frame) for the report rate.
void LiveReport(LiveContactsRecord& live, std::uint64_t timeUs);
// Reports over the last second before `nowUs`.
std::uint32_t LiveReportRate(LiveContactsRecord& live, std::uint64_t nowUs);
// Forgets everything: trails, figures, failed checks.
void ResetLiveContacts(LiveContactsRecord& live);
// After a clear: the trails start again where the contacts are, the most seen at once is
// the number down now, and the failed checks are forgotten.
void ClearLiveTrails(LiveContactsRecord& live);
