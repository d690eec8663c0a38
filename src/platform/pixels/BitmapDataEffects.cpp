// Pixel images: threshold, filters and generated noise.

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/pixels/BitmapData.hpp"
#include "platform/pixels/BitmapDataPixels.hpp"
#include "platform/pixels/BitmapDataRegion.hpp"
#include "platform/pixels/BitmapFilter.hpp"
#include "platform/pixels/PerlinNoise.hpp"

namespace platform {

namespace {

// Changes an image's pixels in bulk by comparing them with a threshold, running a filter or
// generating noise. threshold and applyFilter clip first and return early when nothing is left, so
// such a call leaves version() alone; all four operations fetch raw rows with beginWrite and count
// one change with endWrite after the last write. Rows hold premultiplied pixels, so threshold
// converts each one before comparing, and the noise makers premultiply only after a pixel's alpha
// is settled. ThresholdRun carries one clipped row from threshold to the thresholdRow overloads.
struct ThresholdRun {
    const uint32_t* source;  // premultiplied
    uint32_t* dest;
    int count;
    uint32_t mask, threshold;
    uint32_t color;  // stored form
    bool copySource;
    bool destOpaque;
};

// Compares the masked pixel as one unsigned number, not channel by channel, so with several
// channels in the mask the highest byte decides first. With mask 0x00FF0000, threshold 0x00800000
// and ">", pixel 0xFF9000FF gives 0x00900000 and holds.
template <class Compare>
uint32_t thresholdRow(const ThresholdRun& run, Compare compare) {
    const uint8_t* un = pixels::unpremultiplyTable();
    const uint32_t limit = run.threshold & run.mask;
    uint32_t held = 0;
    for (int i = 0; i < run.count; ++i) {
        // The threshold is given in unpremultiplied form, so the stored pixel has to be brought to
        // that form before masking.
        uint32_t p = pixels::unpremultiplyFast(run.source[i], un);
        if (compare(p & run.mask, limit)) {
            run.dest[i] = run.color;
            ++held;
        } else if (run.copySource) {
            // An opaque destination takes the unpremultiplied colour at full alpha: stored
            // 0x80400000 is half-transparent red and lands as 0xFF800000, not as the darkened
            // 0xFF400000. A transparent one takes the stored value, which avoids a second
            // rounding.
            run.dest[i] = run.destOpaque ? p | 0xFF000000u : run.source[i];
        }
    }
    return held;
}

// Picks the comparison once per row, so the pixel loop never looks at the string. Anything
// unrecognised ends up as "!=", so callers must check with knownOperation first.
uint32_t thresholdRow(const ThresholdRun& run, std::string_view op) {
    if (op == "<") return thresholdRow(run, std::less<uint32_t>());
    if (op == "<=") return thresholdRow(run, std::less_equal<uint32_t>());
    if (op == ">") return thresholdRow(run, std::greater<uint32_t>());
    if (op == ">=") return thresholdRow(run, std::greater_equal<uint32_t>());
    if (op == "==") return thresholdRow(run, std::equal_to<uint32_t>());
    return thresholdRow(run, std::not_equal_to<uint32_t>());
}

bool knownOperation(std::string_view op) {
    return op == "<" || op == "<=" || op == ">" || op == ">=" || op == "==" || op == "!=";
}

// A small generator with a 64-bit state: the same seed, the same noise.
class SeedSequence {
public:
    // Going through uint32_t keeps a negative seed from being sign-extended: -1 enters as
    // 4294967295. The multiplication and the steps in next() wrap modulo 2^64, which unsigned
    // arithmetic defines.
    explicit SeedSequence(int32_t seed) : state_(static_cast<uint64_t>(static_cast<uint32_t>(seed)) * 0x9E3779B97F4A7C15ull) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    uint64_t state_;
};

}  // namespace

uint32_t BitmapData::threshold(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                               std::string_view operation, uint32_t thresholdValue, uint32_t color, uint32_t mask,
                               bool copySource) {
    checkAlive();
    source.checkAlive();
    // Rejected before any pixel is touched, and even when the clipped area would be empty.
    if (!knownOperation(operation))
        throw ArgumentError("unknown threshold operation \"" + std::string(operation) + "\"");
    region::Copy copy = region::clipCopy(region::fromRectangle(sourceRect), region::toPixel(destPoint.x),
                                         region::toPixel(destPoint.y), source.width_, source.height_, width_, height_);
    if (copy.source.empty()) return 0;
    // Each pixel is read before it is written, so only a source that is
    // this image at another place needs a copy taken first.
    const bool overlapping = &source == this && (copy.source.x != copy.destX || copy.source.y != copy.destY);
    // Moving an image one pixel right onto itself would overwrite pixel 1 before it is read, so
    // the copy must be taken before writing starts. Its rows are packed, hence the stride equal to
    // the copied width.
    const std::vector<uint32_t> taken = overlapping ? region::read(source, copy.source) : std::vector<uint32_t>();
    const uint32_t* sourceBase = overlapping ? taken.data()
                                             : source.beginRead() + static_cast<size_t>(copy.source.y) * source.stridePixels() + copy.source.x;
    const size_t sourceStride = overlapping ? static_cast<size_t>(copy.source.width) : source.stridePixels();

    uint32_t* data = beginWrite();
    uint32_t held = 0;
    for (int row = 0; row < copy.source.height; ++row) {
        ThresholdRun run{sourceBase + static_cast<size_t>(row) * sourceStride,
                         data + static_cast<size_t>(copy.destY + row) * stridePixels() + copy.destX,
                         copy.source.width,
                         mask,
                         thresholdValue,
                         toStored(color),
                         copySource,
                         !transparent_};
        held += thresholdRow(run, operation);
    }
    endWrite();
    return held;
}

void BitmapData::applyFilter(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                             const BitmapFilter& filter) {
    checkAlive();
    source.checkAlive();
    const PixelRect asked = region::fromRectangle(sourceRect);
    // Only pixels that exist are read; the part of the rectangle outside the source is made up for
    // by shifting the destination below.
    const PixelRect input = region::intersect(asked, {0, 0, source.width_, source.height_});
    if (input.empty()) return;

    // Room around the input for what the filter spreads, so that later
    // passes of a blur see what earlier ones pushed outwards.
    const FilterMargin m = filter.margin();
    // With margins of 4 on each side, a 100 × 50 input works on a 108 × 58 surface. Filtering
    // happens there, so source and destination may be the same image.
    region::Surface work(input.width + m.left + m.right, input.height + m.top + m.bottom);
    const uint32_t* in = source.beginRead();
    for (int y = 0; y < input.height; ++y)
        std::memcpy(work.row(m.top + y) + m.left, in + static_cast<size_t>(input.y + y) * source.stridePixels() + input.x,
                    static_cast<size_t>(input.width) * 4);
    // Cairo has to be told of the raw writes before the filter runs, and flushed afterwards before
    // the rows are read directly.
    cairo_surface_mark_dirty(work.get());
    filter.apply(work.get());
    cairo_surface_flush(work.get());

    // Takes back only the input's own area, so what the filter spread into the margins is dropped.
    // A rectangle starting at x = -5 with destination x = 10 has its first real pixel at 0, which
    // therefore goes to 15.
    region::Copy out = region::clipCopy({m.left, m.top, input.width, input.height},
                                        region::toPixel(destPoint.x) + (input.x - asked.x),
                                        region::toPixel(destPoint.y) + (input.y - asked.y), work.width(),
                                        work.height(), width_, height_);
    if (out.source.empty()) return;
    uint32_t* data = beginWrite();
    for (int y = 0; y < out.source.height; ++y)
        std::memcpy(data + static_cast<size_t>(out.destY + y) * stridePixels() + out.destX,
                    work.row(out.source.y + y) + out.source.x, static_cast<size_t>(out.source.width) * 4);
    if (!transparent_) forceOpaque({out.destX, out.destY, out.source.width, out.source.height});
    endWrite();
}

void BitmapData::noise(int32_t randomSeed, uint32_t low, uint32_t high, uint32_t channelOptions, bool grayScale) {
    uint32_t* data = beginWrite();
    low = std::min(low, 255u);
    high = std::min(high, 255u);
    if (low > high) std::swap(low, high);
    // Both ends count, so range is 1 to 256. For low 10 and high 20 it is 11, and the largest
    // 16-bit slice gives 65535 · 11 >> 16 = 10, hence level 20 and never more.
    const uint64_t range = high - low + 1;
    const bool randomAlpha = transparent_ && (channelOptions & ALPHA);
    const uint8_t* pre = pixels::premultiplyTable();
    SeedSequence seq(randomSeed);
    for (int y = 0; y < height_; ++y) {
        uint32_t* row = data + static_cast<size_t>(y) * stridePixels();
        for (int x = 0; x < width_; ++x) {
            // One draw per pixel, cut into four 16-bit slices, one per channel. Leaving a channel
            // out therefore doesn't change the values of the others.
            const uint64_t bits = seq.next();
            auto level = [&](int k) { return low + static_cast<uint32_t>((((bits >> (16 * k)) & 0xFFFF) * range) >> 16); };
            uint32_t r, g, b;
            if (grayScale) {
                r = g = b = level(0);
            } else {
                r = (channelOptions & RED) ? level(0) : 0;
                g = (channelOptions & GREEN) ? level(1) : 0;
                b = (channelOptions & BLUE) ? level(2) : 0;
            }
            const uint32_t a = randomAlpha ? level(3) : 255;
            row[x] = pixels::premultiplyFast(a << 24 | r << 16 | g << 8 | b, pre);
        }
    }
    endWrite();
}

void BitmapData::perlinNoise(double baseX, double baseY, uint32_t numOctaves, int32_t randomSeed, bool stitch,
                             bool fractalNoise, uint32_t channelOptions, bool grayScale,
                             std::span<const std::shared_ptr<Point>> offsets) {
    checkAlive();
    PerlinSettings settings;
    settings.width = width_;
    settings.height = height_;
    settings.baseX = baseX;
    settings.baseY = baseY;
    // Capped before the cast, so a huge unsigned count cannot turn into a negative int.
    settings.octaves = static_cast<int>(std::min<uint32_t>(numOctaves, 1000));
    settings.seed = randomSeed;
    settings.stitch = stitch;
    settings.fractal = fractalNoise;
    // A null point still adds an entry of (0, 0), which keeps later offsets matched to their
    // octaves.
    for (const auto& p : offsets) settings.offsets.emplace_back(p ? p->x : 0.0, p ? p->y : 0.0);
    const PerlinNoise generator(std::move(settings));

    // Levels go straight into their bytes of each pixel, unpremultiplied;
    // only with noisy alpha does a last pass premultiply.
    const bool noisyAlpha = transparent_ && (channelOptions & ALPHA);
    uint32_t* data = beginWrite();
    const size_t stride = stridePixels();
    for (int y = 0; y < height_; ++y)
        std::fill(data + y * stride, data + y * stride + width_, noisyAlpha ? 0u : 0xFF000000u);
    // ORs one noise channel into the chosen bytes, which must still be 0 from the fill above.
    // Level 0x5A with red, green and blue chosen adds 0x005A5A5A.
    auto write = [&](int index, uint32_t shifts) {
        // A level times this lands in each chosen byte; bytes cannot carry.
        const uint32_t spread = (shifts & 1 ? 1u << 16 : 0) | (shifts & 2 ? 1u << 8 : 0) | (shifts & 4 ? 1u : 0) |
                                (shifts & 8 ? 1u << 24 : 0);
        generator.fillChannel(index, [&](int y, const uint8_t* levels) {
            uint32_t* row = data + static_cast<size_t>(y) * stride;
            for (int x = 0; x < width_; ++x) row[x] |= uint32_t{levels[x]} * spread;
        });
    };
    if (grayScale) {
        write(0, RED | GREEN | BLUE);  // one noise on all three
    } else {
        // The noise index belongs to the channel, not to its position among those chosen: blue
        // alone still uses index 2.
        for (uint32_t bit : {RED, GREEN, BLUE})
            if (channelOptions & bit) write(bit == RED ? 0 : bit == GREEN ? 1 : 2, bit);
    }
    // Premultiplying has to come last, since it needs both the colours and the final alpha.
    // Without noisy alpha every pixel has alpha 255, where both forms are equal.
    if (noisyAlpha) {
        write(3, ALPHA);
        const uint8_t* pre = pixels::premultiplyTable();
        for (int y = 0; y < height_; ++y)
            for (uint32_t* p = data + y * stride; p != data + y * stride + width_; ++p) *p = pixels::premultiplyFast(*p, pre);
    }
    endWrite();
}

}  // namespace platform
