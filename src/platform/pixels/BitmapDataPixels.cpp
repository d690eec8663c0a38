/*
 * Tabulates the exact pixel conversions for each pair of alpha and channel, once on first use, so
 * bulk loops can look results up.
 */
#include "platform/pixels/BitmapDataPixels.hpp"

#include <array>

namespace platform::pixels {

namespace {

using Table = std::array<uint8_t, 256 * 256>;

Table makeTable(uint32_t (*convert)(uint32_t)) {
    Table t{};
    // Row 0 comes out all zero, which is why the fast converters need no test for alpha 0.
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t c = 0; c < 256; ++c) t[a * 256 + c] = static_cast<uint8_t>(convert(a << 24 | c) & 0xFF);
    return t;
}

}  // namespace

const uint8_t* premultiplyTable() {
    static const Table table = makeTable(&premultiply);
    return table.data();
}

const uint8_t* unpremultiplyTable() {
    static const Table table = makeTable(&unpremultiply);
    return table.data();
}

}  // namespace platform::pixels
