/*
 * Reads the number of kill rounds from the environment and falls back to kDefaultKillRounds when
 * the variable is unset, empty or refused.
 */
#include "support/kill_rounds.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <string>

#include "platform/base/number_text.h"

namespace testing_support {

int KillRounds() {
  const char* text = getenv("ORVALIS_KILL_ROUNDS");
  if (!text || !*text) return kDefaultKillRounds;
  std::uint64_t rounds = 0;
  // Zero parses as a number, so it is refused separately.
  if (!plat::ParseUnsignedNumber(text, 1000000, &rounds) || rounds == 0) {
    ADD_FAILURE() << "ORVALIS_KILL_ROUNDS: not a number of rounds from 1 to 1000000: \"" << text
                  << "\"";
    return kDefaultKillRounds;
  }
  return static_cast<int>(rounds);
}

}  // namespace testing_support
