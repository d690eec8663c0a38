#include "platform/pixels/PerlinNoise.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int MAX_OCTAVES = 32;
// Beyond a few cells per pixel noise only aliases; the bound also keeps
// lattice coordinates far inside int.
constexpr double MAX_FREQUENCY = 16;
constexpr double MAX_OFFSET = 1e7;
constexpr int MAX_PERIOD = 1 << 24;

// Eight directions, all of length √2, so one octave spans about −1..1.
constexpr float GRADIENTS[8][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1.41421356f, 0}, {-1.41421356f, 0},
                                   {0, 1.41421356f}, {0, -1.41421356f}};

uint32_t mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

const float* gradientAt(int ix, int iy, uint32_t salt) {
    uint32_t h = mix(static_cast<uint32_t>(ix) * 0x27d4eb2du ^ mix(static_cast<uint32_t>(iy) ^ salt));
    return GRADIENTS[h & 7];
}

int wrap(int i, int period) {
    if (period <= 0) return i;
    int r = i % period;
    return r < 0 ? r + period : r;
}

float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

double frequencyOf(double base) {
    if (!std::isfinite(base) || base <= 0) return 0;
    return std::min(1 / base, MAX_FREQUENCY);
}

double boundedOffset(double v) { return std::isfinite(v) ? std::clamp(v, -MAX_OFFSET, MAX_OFFSET) : 0; }

// A whole number of cells across the image, and a lattice that wraps there.
void stitchAxis(double& frequency, int size, int& period) {
    double cells = std::clamp(std::round(frequency * size), 1.0, static_cast<double>(MAX_PERIOD));
    frequency = cells / size;
    period = static_cast<int>(cells);
}

// The corner gradients of one cell, folded for the row being filled into
// n = gx·f + c per corner (f the position across the cell).
struct Cell {
    float gx00, c00, gx10, c10, gx01, c01, gx11, c11;
};

template <bool Fractal>
void addSpan(const Cell& cell, const float* fx, const float* u, float v, float amplitude, float* out, int count) {
    for (int i = 0; i < count; ++i) {
        float f = fx[i];
        float n00 = cell.gx00 * f + cell.c00, n10 = cell.gx10 * f + cell.c10;
        float n01 = cell.gx01 * f + cell.c01, n11 = cell.gx11 * f + cell.c11;
        float top = n00 + u[i] * (n10 - n00);
        float bottom = n01 + u[i] * (n11 - n01);
        float n = top + v * (bottom - top);
        out[i] += amplitude * (Fractal ? n : std::fabs(n));
    }
}

}  // namespace

// One octave's lattice as it meets the image: the pixel columns, grouped
// into spans that share a cell, and each span's lattice columns.
struct PerlinNoise::Octave {
    double frequencyY = 0;
    double offsetY = 0;
    int periodY = 0;  // lattice rows before it wraps; 0: no wrap
    float amplitude = 1;
    std::vector<float> fx, u;  // per pixel column
    struct Span {
        int start, end;
        int x0, x1;  // lattice columns left and right, wrapped
    };
    std::vector<Span> spans;
};

PerlinNoise::PerlinNoise(PerlinSettings settings) : settings_(std::move(settings)) {
    const int count = std::clamp(settings_.octaves, 0, MAX_OCTAVES);
    const int w = settings_.width;
    double fx = frequencyOf(settings_.baseX), fy = frequencyOf(settings_.baseY);
    float amplitude = 1;
    for (int o = 0; o < count; ++o, fx *= 2, fy *= 2, amplitude /= 2) {
        Octave oct;
        double frequencyX = std::min(fx, MAX_FREQUENCY);
        oct.frequencyY = std::min(fy, MAX_FREQUENCY);
        int periodX = 0;
        if (settings_.stitch) {
            stitchAxis(frequencyX, w, periodX);
            stitchAxis(oct.frequencyY, settings_.height, oct.periodY);
        }
        double offsetX = 0;
        if (static_cast<size_t>(o) < settings_.offsets.size()) {
            offsetX = boundedOffset(settings_.offsets[static_cast<size_t>(o)].first);
            oct.offsetY = boundedOffset(settings_.offsets[static_cast<size_t>(o)].second);
        }
        oct.amplitude = amplitude;
        // Pixel centres, so no column falls exactly on the lattice.
        oct.fx.resize(static_cast<size_t>(w));
        oct.u.resize(static_cast<size_t>(w));
        int lastCell = 0;
        for (int x = 0; x < w; ++x) {
            double sx = (x + 0.5 + offsetX) * frequencyX, ix = std::floor(sx);
            int cell = static_cast<int>(ix);
            oct.fx[x] = static_cast<float>(sx - ix);
            oct.u[x] = fade(oct.fx[x]);
            if (x == 0 || cell != lastCell)
                oct.spans.push_back({x, x + 1, wrap(cell, periodX), wrap(cell + 1, periodX)});
            else
                oct.spans.back().end = x + 1;
            lastCell = cell;
        }
        octaves_.push_back(std::move(oct));
    }
}

PerlinNoise::~PerlinNoise() = default;

void PerlinNoise::fillChannel(int channel, const std::function<void(int y, const uint8_t* levels)>& row) const {
    const int w = settings_.width;
    std::vector<float> sum(static_cast<size_t>(w));
    std::vector<uint8_t> levels(static_cast<size_t>(w));
    // Per octave, the corner gradients of every span for the lattice row
    // the current pixel row lies in; looked up again only when it changes.
    struct Corners {
        const float *g00, *g10, *g01, *g11;
    };
    std::vector<std::vector<Corners>> corners(octaves_.size());
    std::vector<int> cornerRow(octaves_.size(), 0);
    std::vector<uint32_t> salts;
    for (size_t o = 0; o < octaves_.size(); ++o) {
        corners[o].resize(octaves_[o].spans.size());
        salts.push_back(mix(static_cast<uint32_t>(settings_.seed) ^
                            mix(static_cast<uint32_t>(channel) * 0x9e3779b9u + static_cast<uint32_t>(o) * 0x85ebca6bu)));
    }
    const float scale = settings_.fractal ? 127.5f : 255.0f;
    const float shift = settings_.fractal ? 1.0f : 0.0f;

    for (int y = 0; y < settings_.height; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (size_t o = 0; o < octaves_.size(); ++o) {
            const Octave& oct = octaves_[o];
            const double sy = (y + 0.5 + oct.offsetY) * oct.frequencyY;
            const int iy = static_cast<int>(std::floor(sy));
            const float fy = static_cast<float>(sy - iy), v = fade(fy);
            if (y == 0 || iy != cornerRow[o]) {
                cornerRow[o] = iy;
                const int y0 = wrap(iy, oct.periodY), y1 = wrap(iy + 1, oct.periodY);
                for (size_t k = 0; k < oct.spans.size(); ++k) {
                    const auto& span = oct.spans[k];
                    corners[o][k] = {gradientAt(span.x0, y0, salts[o]), gradientAt(span.x1, y0, salts[o]),
                                     gradientAt(span.x0, y1, salts[o]), gradientAt(span.x1, y1, salts[o])};
                }
            }
            for (size_t k = 0; k < oct.spans.size(); ++k) {
                const auto& span = oct.spans[k];
                const Corners& g = corners[o][k];
                const Cell cell{g.g00[0], g.g00[1] * fy,        g.g10[0], g.g10[1] * fy - g.g10[0],
                                g.g01[0], g.g01[1] * (fy - 1), g.g11[0], g.g11[1] * (fy - 1) - g.g11[0]};
                const int n = span.end - span.start;
                float* out = sum.data() + span.start;
                if (settings_.fractal)
                    addSpan<true>(cell, &oct.fx[span.start], &oct.u[span.start], v, oct.amplitude, out, n);
                else
                    addSpan<false>(cell, &oct.fx[span.start], &oct.u[span.start], v, oct.amplitude, out, n);
            }
        }
        for (int x = 0; x < w; ++x)
            levels[x] = static_cast<uint8_t>(std::clamp((sum[x] + shift) * scale + 0.5f, 0.0f, 255.0f));
        row(y, levels.data());
    }
}

}  // namespace platform
