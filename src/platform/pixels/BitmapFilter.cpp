#include "platform/pixels/BitmapFilter.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

const ClassRecord& BitmapFilter::staticClass() {
    static const ClassRecord& r = ClassBuilder<BitmapFilter>("platform::BitmapFilter").build();
    return r;
}

const ClassRecord& BlurFilter::staticClass() {
    static const ClassRecord& r =
        ClassBuilder<BlurFilter>("platform::BlurFilter")
            .base<BitmapFilter>()
            .field("blurX", &BlurFilter::blurX)
            .field("blurY", &BlurFilter::blurY)
            .field("quality", &BlurFilter::quality)
            .constructor([](const Args& a) {
                return make<BlurFilter>(a.get(0, 4.0), a.get(1, 4.0), a.get<int32_t>(2, 1));
            })
            .build();
    return r;
}

void BlurFilter::apply(cairo_surface_t* image) const { boxBlur(image, blurX, blurY, quality); }

FilterMargin BlurFilter::margin() const {
    int x = boxBlurSpread(blurX, quality), y = boxBlurSpread(blurY, quality);
    return {x, y, x, y};
}

std::shared_ptr<BitmapFilter> BlurFilter::cloneFilter() const { return make<BlurFilter>(blurX, blurY, quality); }

namespace {

constexpr double MAX_BLUR = 255;

// One box of width w: 2·radius + 1 full taps and, for a width that is not an
// odd whole number, a partial tap at each end, so the box is exactly w wide.
struct BoxKernel {
    int radius = 0;
    float edgeWeight = 0;
    float scale = 1;  // 1 / w

    explicit BoxKernel(double width) {
        width = std::clamp(width, 1.0, MAX_BLUR);
        radius = static_cast<int>(std::floor((width - 1) / 2));
        edgeWeight = static_cast<float>((width - (2 * radius + 1)) / 2);
        if (edgeWeight < 1.0f / 256) edgeWeight = 0;
        scale = static_cast<float>(1 / (2 * radius + 1 + 2 * static_cast<double>(edgeWeight)));
    }
    bool identity() const { return radius == 0 && edgeWeight == 0; }
    int spread() const { return radius + (edgeWeight > 0 ? 1 : 0); }
};

// Rows of bytes blurred each on its own: premultiplied ARGB pixels of 4
// bytes, or one alpha byte a pixel.
struct Plane {
    uint8_t* data;
    size_t rowBytes;
    int height;
    size_t stride;  // bytes
    uint8_t* row(int y) const { return data + static_cast<size_t>(y) * stride; }
};

// Which CHUNK-byte pieces of each row hold anything but zeros. Blurred
// images are often mostly transparent (masks, shadows, blotches), and a
// piece whose whole window is zero stays zero, so it is skipped.
constexpr size_t CHUNK = 128;

std::vector<uint8_t> nonZeroChunks(const Plane& p, size_t chunks) {
    const size_t rowBytes = p.rowBytes;
    std::vector<uint8_t> flags(static_cast<size_t>(p.height) * chunks);
    for (int y = 0; y < p.height; ++y) {
        const uint8_t* row = p.row(y);
        for (size_t c = 0; c < chunks; ++c) {
            uint8_t any = 0;
            for (size_t j = c * CHUNK, end = std::min(rowBytes, j + CHUNK); j < end; ++j) any |= row[j];
            flags[static_cast<size_t>(y) * chunks + c] = any != 0;
        }
    }
    return flags;
}

// One box pass down the columns. Each byte column is independent, so the
// inner loop runs along a row and vectorises. Rows are blurred in place;
// the last radius + 2 rows as they were before the pass are kept in a ring
// for the rows below that still need them.
void blurColumns(const Plane& p, const BoxKernel& box, std::vector<uint8_t>& ring) {
    const size_t rowBytes = p.rowBytes;
    const int r = box.radius, slots = r + 2;
    ring.assign(rowBytes * static_cast<size_t>(slots + 1), 0);
    const uint8_t* zeros = ring.data() + rowBytes * static_cast<size_t>(slots);  // the row beyond either edge
    auto saved = [&](int y) { return ring.data() + rowBytes * static_cast<size_t>(y % slots); };
    auto ahead = [&](int y) -> const uint8_t* { return y < p.height ? p.row(y) : zeros; };

    const size_t chunks = (rowBytes + CHUNK - 1) / CHUNK;
    const std::vector<uint8_t> flags = nonZeroChunks(p, chunks);
    auto flag = [&](int y, size_t c) -> int {
        return y >= 0 && y < p.height ? flags[static_cast<size_t>(y) * chunks + c] : 0;
    };
    // Per chunk, how many rows of the window (y − r − 1 .. y + r + 1) hold something.
    std::vector<int> busy(chunks, 0);
    for (size_t c = 0; c < chunks; ++c)
        for (int i = -r - 1; i <= r + 1; ++i) busy[c] += flag(i, c);

    std::vector<int32_t> sum(rowBytes, 0);
    for (int i = 0; i <= r && i < p.height; ++i) {
        const uint8_t* src = p.row(i);
        for (size_t j = 0; j < rowBytes; ++j) sum[j] += src[j];
    }
    const float edgeWeight = box.edgeWeight, scale = box.scale;
    int32_t* s = sum.data();
    for (int y = 0; y < p.height; ++y) {
        uint8_t* out = p.row(y);
        std::memcpy(saved(y), out, rowBytes);
        const uint8_t* before = y - r - 1 >= 0 ? saved(y - r - 1) : zeros;
        const uint8_t* leaving = y - r >= 0 ? saved(y - r) : zeros;
        const uint8_t* after = ahead(y + r + 1);
        for (size_t c = 0; c < chunks; ++c) {
            const bool skip = busy[c] == 0;
            busy[c] += flag(y + r + 2, c) - flag(y - r - 1, c);
            if (skip) continue;
            for (size_t j = c * CHUNK, end = std::min(rowBytes, j + CHUNK); j < end; ++j) {
                const float edge = static_cast<float>(before[j] + after[j]);
                out[j] = static_cast<uint8_t>(
                    static_cast<int32_t>((static_cast<float>(s[j]) + edgeWeight * edge) * scale + 0.5f));
                s[j] += after[j] - leaving[j];
            }
        }
    }
}

// Transposes pixels in tiles that stay in the cache.
template <typename Pixel>
void transpose(const Pixel* src, size_t srcStride, Pixel* dst, size_t dstStride, int width, int height) {
    constexpr int TILE = 16;
    for (int y0 = 0; y0 < height; y0 += TILE)
        for (int x0 = 0; x0 < width; x0 += TILE) {
            const int y1 = std::min(height, y0 + TILE), x1 = std::min(width, x0 + TILE);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) dst[static_cast<size_t>(x) * dstStride + y] = src[static_cast<size_t>(y) * srcStride + x];
        }
}

}  // namespace

int boxBlurSpread(double blur, int quality) {
    if (blur < 1) return 0;
    return BoxKernel(blur).spread() * std::clamp(quality, 0, BlurFilter::MAX_QUALITY);
}

namespace {

// All vertical passes first, then the horizontal ones as vertical passes
// over the transposed image (BoxKernel passes commute). Pixel is the unit
// that moves together: a 4-byte pixel or an alpha byte.
template <typename Pixel>
void blurPlane(Pixel* pixels, int width, int height, size_t stride, double blurX, double blurY, int quality) {
    if (width <= 0 || height <= 0) return;
    quality = std::clamp(quality, 0, BlurFilter::MAX_QUALITY);
    const BoxKernel horizontal(blurX), vertical(blurY);
    const bool blurRows = blurX >= 1 && !horizontal.identity(), blurCols = blurY >= 1 && !vertical.identity();
    std::vector<uint8_t> scratch;
    constexpr size_t BYTES = sizeof(Pixel);
    if (blurCols) {
        const Plane plane{reinterpret_cast<uint8_t*>(pixels), static_cast<size_t>(width) * BYTES, height,
                          stride * BYTES};
        for (int pass = 0; pass < quality; ++pass) blurColumns(plane, vertical, scratch);
    }
    if (blurRows && quality > 0) {
        // Every element is written by the transpose, so none is cleared first.
        auto turned = std::make_unique_for_overwrite<Pixel[]>(static_cast<size_t>(width) * static_cast<size_t>(height));
        transpose(pixels, stride, turned.get(), static_cast<size_t>(height), width, height);
        const Plane plane{reinterpret_cast<uint8_t*>(turned.get()), static_cast<size_t>(height) * BYTES, width,
                          static_cast<size_t>(height) * BYTES};
        for (int pass = 0; pass < quality; ++pass) blurColumns(plane, horizontal, scratch);
        transpose(turned.get(), static_cast<size_t>(height), pixels, stride, height, width);
    }
}

}  // namespace

void boxBlur(uint32_t* pixels, int width, int height, int stride, double blurX, double blurY, int quality) {
    blurPlane(pixels, width, height, static_cast<size_t>(stride), blurX, blurY, quality);
}

namespace {

// One box pass along each row of an alpha plane, with the same sums as
// blurColumns: a byte a pixel is cheaper to slide along than to transpose.
void blurAlphaRows(uint8_t* alpha, int width, int height, size_t stride, const BoxKernel& box) {
    const int r = box.radius;
    const size_t pad = static_cast<size_t>(r) + 2;
    std::vector<uint8_t> line(static_cast<size_t>(width) + 2 * pad, 0);
    const float edgeWeight = box.edgeWeight, scale = box.scale;
    // A box of whole taps divides each sum alike: a table of the results.
    std::vector<uint8_t> divided;
    if (edgeWeight == 0) {
        divided.resize(255 * static_cast<size_t>(2 * r + 1) + 1);
        for (size_t sum = 0; sum < divided.size(); ++sum)
            divided[sum] = static_cast<uint8_t>(static_cast<int32_t>(static_cast<float>(sum) * scale + 0.5f));
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* row = alpha + static_cast<size_t>(y) * stride;
        std::memcpy(line.data() + pad, row, static_cast<size_t>(width));
        const uint8_t* in = line.data() + pad;  // in[-pad .. width + pad) readable, zero beyond the row
        int32_t sum = 0;
        for (int i = -r; i <= r; ++i) sum += in[i];
        if (!divided.empty()) {
            for (int x = 0; x < width; ++x) {
                row[x] = divided[static_cast<size_t>(sum)];
                sum += in[x + r + 1] - in[x - r];
            }
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const float edge = static_cast<float>(in[x - r - 1] + in[x + r + 1]);
            row[x] = static_cast<uint8_t>(
                static_cast<int32_t>((static_cast<float>(sum) + edgeWeight * edge) * scale + 0.5f));
            sum += in[x + r + 1] - in[x - r];
        }
    }
}

}  // namespace

void boxBlurAlpha(uint8_t* alpha, int width, int height, size_t stride, double blurX, double blurY, int quality) {
    if (width <= 0 || height <= 0) return;
    quality = std::clamp(quality, 0, BlurFilter::MAX_QUALITY);
    // The columns as blurPlane does them; the rows slid along in place.
    blurPlane(alpha, width, height, stride, 0, blurY, quality);
    const BoxKernel horizontal(blurX);
    if (blurX < 1 || horizontal.identity()) return;
    for (int pass = 0; pass < quality; ++pass) blurAlphaRows(alpha, width, height, stride, horizontal);
}

void boxBlur(cairo_surface_t* image, double blurX, double blurY, int quality) {
    cairo_surface_flush(image);
    auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image));
    if (!pixels) return;
    boxBlur(pixels, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image),
            cairo_image_surface_get_stride(image) / 4, blurX, blurY, quality);
    cairo_surface_mark_dirty(image);
}

}  // namespace platform
