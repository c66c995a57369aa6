/*
 * Drawn packets gather in one global record until a paint turns their kept read times into ages,
 * adds these to a histogram and empties the list, so no read time is sampled twice. Percentiles
 * come from the histogram alone, so packets still waiting don't count. Read and paint times are
 * subtracted, so both must come from the same microsecond clock.
 */
#include "touch/paint_latency.h"

PaintLatencyRecord PaintLatency{};

void NotePacketDrawn(std::uint64_t readUs) {
  ++PaintLatency.waitingPackets;
  // Past the cap (a paint held back a long time) the newest read time replaces the last.
  if (PaintLatency.waitingCount == kLatencyWaiting) {
    // The overwritten time never becomes a sample, so samples can fall behind the packets counted.
    PaintLatency.waiting[kLatencyWaiting - 1] = readUs;
    return;
  }
  PaintLatency.waiting[PaintLatency.waitingCount++] = readUs;
}

PaintShown NotePaint(std::uint64_t nowUs) {
  PaintShown shown{PaintLatency.waitingPackets, 0, 0};
  for (std::uint32_t i = 0; i < PaintLatency.waitingCount; ++i) {
    const std::uint64_t readUs = PaintLatency.waiting[i];
    // Unsigned subtraction would wrap to a huge age if the read time were later than the paint.
    const std::uint64_t age = nowUs > readUs ? nowUs - readUs : 0;
    if (i == 0 || age > shown.oldestUs) shown.oldestUs = age;
    if (i == 0 || age < shown.newestUs) shown.newestUs = age;
    // An age of 57 goes to bucket 5, which a percentile reports as 60.
    std::uint64_t bucket = age / kLatencyBucketUs;
    if (bucket >= kLatencyBuckets) bucket = kLatencyBuckets - 1;
    ++PaintLatency.histogram[bucket];
    ++PaintLatency.samples;
  }
  PaintLatency.waitingCount = 0;
  PaintLatency.waitingPackets = 0;
  ++PaintLatency.paints;
  return shown;
}

std::uint64_t LatencyPercentileUs(double fraction) {
  if (PaintLatency.samples == 0) return 0;
  // The smallest bucket with at least ceil(fraction * samples) samples at or below it.
  const double wanted = fraction * static_cast<double>(PaintLatency.samples);
  std::uint64_t seen = 0;
  for (std::uint32_t b = 0; b < kLatencyBuckets; ++b) {
    seen += PaintLatency.histogram[b];
    // Without seen > 0, a fraction of 0 would stop at bucket 0 even when it is empty.
    if (static_cast<double>(seen) >= wanted && seen > 0)
      return std::uint64_t{b + 1} * kLatencyBucketUs;
  }
  return std::uint64_t{kLatencyBuckets} * kLatencyBucketUs;
}

void ResetPaintLatency() {
  PaintLatency = PaintLatencyRecord{};
}
