#pragma once
// The uniform random source in [0, 1) that every helper and rule draws from,
// one a runtime (a new loop starts a new sequence: seed it once the loop is
// made). Seeded from KALDORA_SEED when that is set, so a whole game replays
// the same; otherwise from the system's entropy.

#include <cstdint>
#include <optional>

namespace platform {

// The next uniform real in [0, 1).
double random();
// Restarts the sequence from a seed (tests, replays).
void seedRandom(uint64_t seed);
// The seed KALDORA_SEED names, if set and a whole number; a malformed value
// is reported on standard error and ignored.
std::optional<uint64_t> seedFromEnvironment();

}  // namespace platform
