#include "touch/live_contacts.h"

#include <cmath>

#include "protocol/orvalis_protocol.h"

namespace {

constexpr std::uint64_t kMicrosPerSecond = 1000000;

LiveContact* FindSlot(LiveContactsRecord& live, std::uint32_t id) {
  for (LiveContact& c : live.slots) {
    if (c.used && c.id == id) return &c;
  }
  return nullptr;
}

// A free slot, else the lifted one reported longest ago, else the oldest of all.
LiveContact* TakeSlot(LiveContactsRecord& live, std::uint32_t id) {
  LiveContact* choice = nullptr;
  for (LiveContact& c : live.slots) {
    if (!c.used) {
      choice = &c;
      break;
    }
    if (!choice || (c.down == choice->down ? c.touched < choice->touched : !c.down)) choice = &c;
  }
  if (choice->used && choice->down && live.downNow > 0) --live.downNow;
  *choice = LiveContact{};
  choice->used = true;
  choice->id = id;
  return choice;
}

void AddStep(LiveContact& c, LiveStepKind kind) {
  // When the frame is late and the steps are full, the newest move replaces the last one.
  if (c.stepCount == kLiveStepsPerContact) {
    LiveStep& last = c.steps[kLiveStepsPerContact - 1];
    if (kind == LiveStepKind::kMove && last.kind == LiveStepKind::kMove) {
      last.x = c.x;
      last.y = c.y;
      return;
    }
    // A down, an up, or a move right after one of them needs its own step, so the oldest is given
    // up instead.
    for (std::uint32_t i = 1; i < kLiveStepsPerContact; ++i) c.steps[i - 1] = c.steps[i];
    --c.stepCount;
  }
  c.steps[c.stepCount++] = LiveStep{c.x, c.y, kind};
}

void UpdateVelocity(LiveContact& c, const LiveInput& in, std::int32_t oldX, std::int32_t oldY) {
  // The device's own times where it gives them; the read times otherwise.
  std::uint64_t dtUs = 0;
  if (in.deviceMs != 0 && c.lastDeviceMs != 0 && in.deviceMs != c.lastDeviceMs) {
    const std::uint32_t dtMs = in.deviceMs - c.lastDeviceMs;  // wraps
    if (dtMs < 0x80000000u) dtUs = std::uint64_t{dtMs} * 1000;
  } else if (in.deviceMs == 0 && in.timeUs > c.lastUs) {
    dtUs = in.timeUs - c.lastUs;
  }
  if (dtUs < 1000) return;  // too close together to say
  // Taken apart in floating point: the difference of two positions may not fit in 32 bits.
  const double dx = static_cast<double>(in.x) - oldX;
  const double dy = static_cast<double>(in.y) - oldY;
  const double velocity =
      std::sqrt(dx * dx + dy * dy) * kMicrosPerSecond / static_cast<double>(dtUs);
  // Held to what the field can say.
  c.velocity = velocity >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(velocity);
}

// Whether (x, y) lies further than the tap's slop from (fromX, fromY). In 64 bits: the
// distance of two 32-bit positions and its square do not fit in 32.
bool BeyondTapSlop(std::int32_t x, std::int32_t y, std::int32_t fromX, std::int32_t fromY) {
  const std::int64_t dx = std::int64_t{x} - fromX;
  const std::int64_t dy = std::int64_t{y} - fromY;
  if (dx > kTapSlopPixels || dx < -kTapSlopPixels || dy > kTapSlopPixels || dy < -kTapSlopPixels)
    return true;
  return dx * dx + dy * dy > std::int64_t{kTapSlopPixels} * kTapSlopPixels;
}

void NoteTouchMove(LiveContactsRecord& live, const LiveContact& c) {
  if (BeyondTapSlop(c.x, c.y, c.downX, c.downY)) live.touchMoved = true;
}

void ContactDown(LiveContactsRecord& live, LiveContact& c, std::uint64_t timeUs) {
  if (live.downNow == 0) {
    live.touchStartUs = timeUs;
    live.touchMostDown = 0;
    live.touchMoved = false;
  }
  c.down = true;
  c.downX = c.x;
  c.downY = c.y;
  c.hasDrawn = false;
  ++live.downNow;
  if (live.downNow > live.mostDown) live.mostDown = live.downNow;
  if (live.downNow > live.touchMostDown) live.touchMostDown = live.downNow;
  AddStep(c, LiveStepKind::kDown);
}

void ContactUp(LiveContactsRecord& live, LiveContact& c, std::uint64_t timeUs) {
  c.down = false;
  if (live.downNow > 0) --live.downNow;
  AddStep(c, LiveStepKind::kUp);
  if (live.downNow == 0 && live.touchMostDown == 3 && !live.touchMoved &&
      timeUs - live.touchStartUs <= kTapMaxUs) {
    live.clearWanted = true;
  }
}

// Zeroes the buckets that passed since the last report, up to `bucket`.
void AdvanceRate(LiveContactsRecord& live, std::uint64_t bucket) {
  if (bucket <= live.rateBucket) return;
  const std::uint64_t passed = bucket - live.rateBucket;
  for (std::uint64_t i = 1; i <= passed && i <= kLiveRateBuckets; ++i)
    live.rate[(live.rateBucket + i) % kLiveRateBuckets] = 0;
  live.rateBucket = bucket;
}

}  // namespace

void LiveContactInput(LiveContactsRecord& live, const LiveInput& in) {
  LiveContact* c = FindSlot(live, in.id);
  if (!c) c = TakeSlot(live, in.id);
  const std::int32_t oldX = c->x;
  const std::int32_t oldY = c->y;
  const bool wasDown = c->down;
  c->x = in.x;
  c->y = in.y;
  c->sized = in.sized;
  c->cx = in.cx;
  c->cy = in.cy;
  c->touched = ++live.order;
  live.latest = static_cast<std::int32_t>(c - live.slots);

  const bool up = (in.flags & kTouchFlagUp) != 0;
  if (!wasDown) {
    c->velocity = 0;
    if (!up) ContactDown(live, *c, in.timeUs);
  } else {
    // A lift keeps the speed of the last move.
    if (!up) UpdateVelocity(*c, in, oldX, oldY);
    NoteTouchMove(live, *c);
    if (up) {
      ContactUp(live, *c, in.timeUs);
    } else {
      AddStep(*c, LiveStepKind::kMove);
    }
  }
  c->lastUs = in.timeUs;
  c->lastDeviceMs = in.deviceMs;
}

void LiveReport(LiveContactsRecord& live, std::uint64_t timeUs) {
  AdvanceRate(live, timeUs / kLiveRateBucketUs);
  // A report older than the newest bucket (pointer frames and packets interleaved) counts
  // in the newest.
  ++live.rate[live.rateBucket % kLiveRateBuckets];
}

std::uint32_t LiveReportRate(LiveContactsRecord& live, std::uint64_t nowUs) {
  AdvanceRate(live, nowUs / kLiveRateBucketUs);
  std::uint32_t sum = 0;
  for (std::uint32_t n : live.rate) sum += n;
  return sum;
}

void ResetLiveContacts(LiveContactsRecord& live) {
  live = LiveContactsRecord{};
}

void ClearLiveTrails(LiveContactsRecord& live) {
  for (LiveContact& c : live.slots) {
    c.stepCount = 0;
    c.hasDrawn = c.down;
    c.drawnX = c.x;
    c.drawnY = c.y;
  }
  live.mostDown = live.downNow;
  live.clearWanted = false;
  live.sizeCheckFailed = false;
  live.duplicateIdFailed = false;
}
