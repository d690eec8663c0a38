#include "game/model/RandomStreams.hpp"

#include <random>

#include "platform/core/Random.hpp"
#include "platform/core/Runtime.hpp"

namespace model {

namespace {

// A seed for the display's stream that shares nothing with the rules' own:
// one step of SplitMix64 from the seed, offset so that seed 0 is no fixed point.
uint64_t displaySeed(uint64_t seed) {
    uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The current runtime's display stream, as the platform's source is.
struct DisplaySource {
    std::mt19937_64 engine = [] {
        if (auto seed = platform::seedFromEnvironment()) return std::mt19937_64(displaySeed(*seed));
        std::random_device device;
        std::seed_seq seq{device(), device(), device(), device()};
        return std::mt19937_64(seq);
    }();
};

std::mt19937_64& displayEngine() { return platform::Runtime::current().service<DisplaySource>().engine; }

}  // namespace

void seedRandomStreams(uint64_t seed) {
    platform::seedRandom(seed);
    displayEngine().seed(displaySeed(seed));
}

double displayRandom() { return static_cast<double>(displayEngine()() >> 11) * 0x1.0p-53; }

}  // namespace model
