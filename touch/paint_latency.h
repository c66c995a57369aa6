// Input-to-paint latency: the read times of the packets drawn since the last paint wait
// here, and the paint that first shows them turns them into ages, kept in a histogram
// for the median and the 99th percentile at the end of the run. Fixed-size; nothing
// allocates.
#pragma once
#include <cstdint>

constexpr std::uint32_t kLatencyWaiting = 4096;   // read times kept between two paints
constexpr std::uint32_t kLatencyBucketUs = 10;    // histogram resolution
constexpr std::uint32_t kLatencyBuckets = 20000;  // up to 200 ms; later ages in the last
struct PaintLatencyRecord {
  std::uint64_t waiting[kLatencyWaiting];
  std::uint32_t waitingCount;    // read times kept
  std::uint32_t waitingPackets;  // packets drawn, kept or not
  std::uint32_t histogram[kLatencyBuckets];
  std::uint64_t samples;
  std::uint64_t paints;
};

// What one paint showed for the first time: packets, and their oldest and newest ages.
struct PaintShown {
  std::uint32_t packets;
  std::uint64_t oldestUs;
  std::uint64_t newestUs;
};

// A packet read at `readUs` has been drawn and waits for the paint.
void NotePacketDrawn(PaintLatencyRecord& latency, std::uint64_t readUs);
// A paint at `nowUs`: the ages of what it shows for the first time, counted in.
PaintShown NotePaint(PaintLatencyRecord& latency, std::uint64_t nowUs);
// The age below which `fraction` (0..1) of all packets were shown, to the histogram's
// resolution (the upper edge of its bucket); 0 with no samples.
std::uint64_t LatencyPercentileUs(const PaintLatencyRecord& latency, double fraction);
void ResetPaintLatency(PaintLatencyRecord& latency);
