#include "platform/core/Random.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/core/Runtime.hpp"

namespace platform {

namespace {
// The current runtime's source, seeded when it is first drawn from.
struct RandomSource {
    std::mt19937_64 engine = [] {
        if (auto seed = seedFromEnvironment()) return std::mt19937_64(*seed);
        std::random_device device;
        std::seed_seq seq{device(), device(), device(), device()};
        return std::mt19937_64(seq);
    }();
};

std::mt19937_64& engine() { return Runtime::current().service<RandomSource>().engine; }
}  // namespace

double random() {
    // The top 53 bits give every double in [0, 1) on a 2^-53 grid.
    return static_cast<double>(engine()() >> 11) * 0x1.0p-53;
}

void seedRandom(uint64_t seed) { engine().seed(seed); }

std::optional<uint64_t> seedFromEnvironment() {
    const char* text = std::getenv("KALDORA_SEED");
    if (!text || !*text) return std::nullopt;
    uint64_t seed = 0;
    auto end = text + std::strlen(text);
    // The whole text must be consumed: "42" is accepted, while "42x", "-1" and numbers too large
    // for 64 bits are reported and ignored.
    auto res = std::from_chars(text, end, seed);
    if (res.ec != std::errc() || res.ptr != end) {
        std::fprintf(stderr, "kaldora: ignoring KALDORA_SEED=%s: not a whole number\n", text);
        return std::nullopt;
    }
    return seed;
}

}  // namespace platform
