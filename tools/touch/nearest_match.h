// Matches the contacts of one frame to those of the previous frame by distance, for
// devices that report contacts without identifiers (protocol A).
#pragma once
#include <cstdint>
#include <vector>

namespace touchtool {

struct MatchPoint {
  std::int32_t x;
  std::int32_t y;
};

// Greedy nearest-neighbour matching: the closest pair of all is matched first, then the
// closest of the rest, and so on. On return (*match)[j] is the index into `previous`
// matched to current[j], or -1 for a new contact. Ties go to the lower indices.
void MatchNearest(const std::vector<MatchPoint>& previous, const std::vector<MatchPoint>& current,
                  std::vector<int>* match);

}  // namespace touchtool
