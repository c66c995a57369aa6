// How many times the kill tests kill a process: $ORVALIS_KILL_ROUNDS, else a few, so that
// the suite stays quick also under the sanitizers; scripts/campaign.sh asks for 100.
#pragma once

namespace testing_support {

constexpr int kDefaultKillRounds = 10;

// The rounds to run. A value that is not a positive number fails the calling test (naming
// the variable) and gives the default.
int KillRounds();

}  // namespace testing_support
