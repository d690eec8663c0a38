#pragma once
// The game's two random streams from one seed. The rules draw from the
// platform's source (the tribe draw, every death roll); the display draws
// from a stream of its own (the ground's noise seed, the members' bob
// phases). So the rules draw the same numbers for a seed whether the game
// runs in the window or in the terminal edition, and a seed repeats both.
// Both belong to the current runtime.

#include <cstdint>

namespace model {

// Restarts both streams from the seed.
void seedRandomStreams(uint64_t seed);
// The next uniform real in [0, 1) of the display's stream. Until a seed is
// given it follows KALDORA_SEED when that is set, else the system's entropy.
double displayRandom();

}  // namespace model
