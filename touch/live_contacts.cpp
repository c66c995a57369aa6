/*
 * Keeps the table of live contacts current, one contact report at a time. LiveContactInput finds
 * or takes a slot, compares the new state with the old and queues a down, move or up step,
 * updating speed, counts and the three-finger tap on the way. The report rate is counted apart, in
 * a ring of time buckets that LiveReport and LiveReportRate both advance. Everything is kept in
 * the global LiveContacts without a lock, so calls must not overlap.
 */
#include "touch/live_contacts.h"

#include <cmath>

#include "protocol/orvalis_protocol.h"

LiveContactsRecord LiveContacts{};

namespace {

constexpr std::uint64_t kMicrosPerSecond = 1000000;

LiveContact* FindSlot(std::uint32_t id) {
  for (LiveContact& c : LiveContacts.slots) {
    if (c.used && c.id == id) return &c;
  }
  return nullptr;
}

// A free slot, else the lifted one reported longest ago, else the oldest of all.
LiveContact* TakeSlot(std::uint32_t id) {
  LiveContact* choice = nullptr;
  for (LiveContact& c : LiveContacts.slots) {
    if (!c.used) {
      choice = &c;
      break;
    }
    if (!choice || (c.down == choice->down ? c.touched < choice->touched : !c.down)) choice = &c;
  }
  // A contact pushed out while down leaves the count here, because its own lift will no longer
  // find this slot.
  if (choice->used && choice->down && LiveContacts.downNow > 0) --LiveContacts.downNow;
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
    // Unsigned subtraction survives the wrap: from 0xFFFFFFF0 to 0x00000010 is 32 ms. A difference
    // of 0x80000000 or more means the time went back, and dtUs stays 0.
    const std::uint32_t dtMs = in.deviceMs - c.lastDeviceMs;  // wraps
    if (dtMs < 0x80000000u) dtUs = std::uint64_t{dtMs} * 1000;
  } else if (in.deviceMs == 0 && in.timeUs > c.lastUs) {
    dtUs = in.timeUs - c.lastUs;
  }
  // The speed worked out earlier stays in place.
  if (dtUs < 1000) return;  // too close together to say
  const double dx = in.x - oldX;
  const double dy = in.y - oldY;
  // For example, 30 and 40 pixels in 10000 us are 50 * 1000000 / 10000 = 5000 pixels per second.
  c.velocity = static_cast<std::uint32_t>(std::sqrt(dx * dx + dy * dy) * kMicrosPerSecond /
                                          static_cast<double>(dtUs));
}

void NoteTouchMove(const LiveContact& c) {
  const std::int32_t dx = c.x - c.downX;
  const std::int32_t dy = c.y - c.downY;
  // Squares are compared to spare the root: 12 and 16 pixels give 400, which is still within the
  // slop, while 13 and 16 give 425 and end the tap.
  if (dx * dx + dy * dy > kTapSlopPixels * kTapSlopPixels) LiveContacts.touchMoved = true;
}

void ContactDown(LiveContact& c, std::uint64_t timeUs) {
  if (LiveContacts.downNow == 0) {
    LiveContacts.touchStartUs = timeUs;
    LiveContacts.touchMostDown = 0;
    LiveContacts.touchMoved = false;
  }
  c.down = true;
  c.downX = c.x;
  c.downY = c.y;
  // The slot may hold an earlier touch with the same identifier, whose trail must not be joined to
  // this one.
  c.hasDrawn = false;
  ++LiveContacts.downNow;
  if (LiveContacts.downNow > LiveContacts.mostDown) LiveContacts.mostDown = LiveContacts.downNow;
  if (LiveContacts.downNow > LiveContacts.touchMostDown)
    LiveContacts.touchMostDown = LiveContacts.downNow;
  AddStep(c, LiveStepKind::kDown);
}

void ContactUp(LiveContact& c, std::uint64_t timeUs) {
  c.down = false;
  if (LiveContacts.downNow > 0) --LiveContacts.downNow;
  AddStep(c, LiveStepKind::kUp);
  // Decided at the last lift only. The most down at once must be exactly three, so a touch that
  // reached four fingers does not count.
  if (LiveContacts.downNow == 0 && LiveContacts.touchMostDown == 3 && !LiveContacts.touchMoved &&
      timeUs - LiveContacts.touchStartUs <= kTapMaxUs) {
    LiveContacts.clearWanted = true;
  }
}

// Zeroes the buckets that passed since the last report, up to `bucket`.
void AdvanceRate(std::uint64_t bucket) {
  if (bucket <= LiveContacts.rateBucket) return;
  const std::uint64_t passed = bucket - LiveContacts.rateBucket;
  // One turn of the ring clears it all, so after 100 buckets of silence the loop still stops at
  // 20.
  for (std::uint64_t i = 1; i <= passed && i <= kLiveRateBuckets; ++i)
    LiveContacts.rate[(LiveContacts.rateBucket + i) % kLiveRateBuckets] = 0;
  LiveContacts.rateBucket = bucket;
}

}  // namespace

void LiveContactInput(const LiveInput& in) {
  LiveContact* c = FindSlot(in.id);
  if (!c) c = TakeSlot(in.id);
  const std::int32_t oldX = c->x;
  const std::int32_t oldY = c->y;
  const bool wasDown = c->down;
  c->x = in.x;
  c->y = in.y;
  c->sized = in.sized;
  c->cx = in.cx;
  c->cy = in.cy;
  c->touched = ++LiveContacts.order;
  LiveContacts.latest = static_cast<std::int32_t>(c - LiveContacts.slots);

  const bool up = (in.flags & kTouchFlagUp) != 0;
  // A lift of a contact that was not down queues no step and changes no count.
  if (!wasDown) {
    c->velocity = 0;
    if (!up) ContactDown(*c, in.timeUs);
  } else {
    // A lift keeps the speed of the last move.
    if (!up) UpdateVelocity(*c, in, oldX, oldY);
    // Runs before ContactUp, so that the place of the lift also counts towards the tap's movement.
    NoteTouchMove(*c);
    if (up) {
      ContactUp(*c, in.timeUs);
    } else {
      AddStep(*c, LiveStepKind::kMove);
    }
  }
  c->lastUs = in.timeUs;
  c->lastDeviceMs = in.deviceMs;
}

void LiveReport(std::uint64_t timeUs) {
  AdvanceRate(timeUs / kLiveRateBucketUs);
  // A report older than the newest bucket (pointer frames and packets interleaved) counts
  // in the newest.
  ++LiveContacts.rate[LiveContacts.rateBucket % kLiveRateBuckets];
}

std::uint32_t LiveReportRate(std::uint64_t nowUs) {
  // Advancing first empties the buckets that have gone stale, so the rate falls to 0 when reports
  // stop.
  AdvanceRate(nowUs / kLiveRateBucketUs);
  std::uint32_t sum = 0;
  for (std::uint32_t n : LiveContacts.rate) sum += n;
  return sum;
}

void ResetLiveContacts() {
  LiveContacts = LiveContactsRecord{};
}

void ClearLiveTrails() {
  for (LiveContact& c : LiveContacts.slots) {
    c.stepCount = 0;
    c.hasDrawn = c.down;
    c.drawnX = c.x;
    c.drawnY = c.y;
  }
  LiveContacts.mostDown = LiveContacts.downNow;
  LiveContacts.clearWanted = false;
  LiveContacts.sizeCheckFailed = false;
  LiveContacts.duplicateIdFailed = false;
}
