#pragma once
// Fractal gradient noise for pixel images: a sum of octaves of 2D gradient
// noise, each of twice the frequency and half the amplitude of the one
// before. The result depends only on the settings and the seed.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

struct PerlinSettings {
    int width = 0;   // the image, in pixels
    int height = 0;
    double baseX = 1;  // size of the first octave's cells, in pixels
    double baseY = 1;
    int octaves = 1;
    int32_t seed = 0;
    // Rounds each octave's cell count across the image to a whole number
    // and wraps the lattice, so the image tiles without a seam.
    bool stitch = false;
    // Signed noise around the middle level; false sums magnitudes
    // (turbulence) from level 0 up.
    bool fractal = true;
    // Shift of each octave, in pixels; octaves without one are not shifted.
    std::vector<std::pair<double, double>> offsets;
};

class PerlinNoise {
public:
    explicit PerlinNoise(PerlinSettings settings);
    ~PerlinNoise();
    PerlinNoise(const PerlinNoise&) = delete;
    PerlinNoise& operator=(const PerlinNoise&) = delete;

    // The levels 0..255 of one channel (0 to 3 give independent noises),
    // handed over a row at a time, top to bottom: row(y, levels) with
    // `width` levels.
    void fillChannel(int channel, const std::function<void(int y, const uint8_t* levels)>& row) const;

private:
    struct Octave;
    PerlinSettings settings_;
    std::vector<Octave> octaves_;
};

}  // namespace platform
