#include "tools/touch/nearest_match.h"

#include <algorithm>
#include <tuple>

namespace touchtool {

void MatchNearest(const std::vector<MatchPoint>& previous, const std::vector<MatchPoint>& current,
                  std::vector<int>* match) {
  match->assign(current.size(), -1);
  struct Pair {
    double distance;  // squared: up to 2^65 for positions at INT_MIN and INT_MAX
    int from;
    int to;
  };
  std::vector<Pair> pairs;
  pairs.reserve(previous.size() * current.size());
  for (std::size_t i = 0; i < previous.size(); ++i) {
    for (std::size_t j = 0; j < current.size(); ++j) {
      const double dx = static_cast<double>(std::int64_t{current[j].x} - previous[i].x);
      const double dy = static_cast<double>(std::int64_t{current[j].y} - previous[i].y);
      pairs.push_back({dx * dx + dy * dy, static_cast<int>(i), static_cast<int>(j)});
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
    return std::tie(a.distance, a.from, a.to) < std::tie(b.distance, b.from, b.to);
  });
  std::vector<bool> used(previous.size(), false);
  for (const Pair& p : pairs) {
    if (used[p.from] || (*match)[p.to] >= 0) continue;
    used[p.from] = true;
    (*match)[p.to] = p.from;
  }
}

}  // namespace touchtool
