#include "touch/paint_latency.h"

void NotePacketDrawn(PaintLatencyRecord& latency, std::uint64_t readUs) {
  ++latency.waitingPackets;
  // Past the cap (a paint held back a long time) the newest read time replaces the last.
  if (latency.waitingCount == kLatencyWaiting) {
    latency.waiting[kLatencyWaiting - 1] = readUs;
    return;
  }
  latency.waiting[latency.waitingCount++] = readUs;
}

PaintShown NotePaint(PaintLatencyRecord& latency, std::uint64_t nowUs) {
  PaintShown shown{latency.waitingPackets, 0, 0};
  for (std::uint32_t i = 0; i < latency.waitingCount; ++i) {
    const std::uint64_t readUs = latency.waiting[i];
    const std::uint64_t age = nowUs > readUs ? nowUs - readUs : 0;
    if (i == 0 || age > shown.oldestUs) shown.oldestUs = age;
    if (i == 0 || age < shown.newestUs) shown.newestUs = age;
    std::uint64_t bucket = age / kLatencyBucketUs;
    if (bucket >= kLatencyBuckets) bucket = kLatencyBuckets - 1;
    ++latency.histogram[bucket];
    ++latency.samples;
  }
  latency.waitingCount = 0;
  latency.waitingPackets = 0;
  ++latency.paints;
  return shown;
}

std::uint64_t LatencyPercentileUs(const PaintLatencyRecord& latency, double fraction) {
  if (latency.samples == 0) return 0;
  // The smallest bucket with at least ceil(fraction * samples) samples at or below it.
  const double wanted = fraction * static_cast<double>(latency.samples);
  std::uint64_t seen = 0;
  for (std::uint32_t b = 0; b < kLatencyBuckets; ++b) {
    seen += latency.histogram[b];
    if (static_cast<double>(seen) >= wanted && seen > 0)
      return std::uint64_t{b + 1} * kLatencyBucketUs;
  }
  return std::uint64_t{kLatencyBuckets} * kLatencyBucketUs;
}

void ResetPaintLatency(PaintLatencyRecord& latency) {
  latency = PaintLatencyRecord{};
}
