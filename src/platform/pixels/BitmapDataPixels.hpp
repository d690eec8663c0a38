#pragma once
// Pixel arithmetic shared by the pixel-image operations: conversion between
// the interface's 0xAARRGGBB and cairo's premultiplied storage.

#include <algorithm>
#include <cstdint>

namespace platform::pixels {

inline uint32_t alphaOf(uint32_t p) { return p >> 24; }

// c·a / 255, rounded to nearest.
inline uint32_t scaleByte(uint32_t c, uint32_t a) {
    uint32_t t = c * a + 128;
    return (t + (t >> 8)) >> 8;
}

inline uint32_t premultiply(uint32_t argb) {
    uint32_t a = argb >> 24;
    if (a == 255) return argb;
    if (a == 0) return 0;
    return a << 24 | scaleByte((argb >> 16) & 0xFF, a) << 16 | scaleByte((argb >> 8) & 0xFF, a) << 8 |
           scaleByte(argb & 0xFF, a);
}

inline uint32_t unpremultiply(uint32_t p) {
    uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    auto channel = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return a << 24 | channel((p >> 16) & 0xFF) << 16 | channel((p >> 8) & 0xFF) << 8 | channel(p & 0xFF);
}

// Every premultiplied channel of p scaled by f/255.
inline uint32_t scalePixel(uint32_t p, uint32_t f) {
    return scaleByte(p >> 24, f) << 24 | scaleByte((p >> 16) & 0xFF, f) << 16 | scaleByte((p >> 8) & 0xFF, f) << 8 |
           scaleByte(p & 0xFF, f);
}

// Premultiplied source over premultiplied destination.
inline uint32_t over(uint32_t src, uint32_t dst) {
    uint32_t sa = src >> 24;
    if (sa == 255) return src;
    if (sa == 0) return dst;
    uint32_t rest = scalePixel(dst, 255 - sa);
    // Channels of src + rest stay within 255 because both are premultiplied.
    return src + rest;
}

}  // namespace platform::pixels

namespace platform::pixels {

// Bulk conversion through tables: index alpha·256 + channel.
const uint8_t* premultiplyTable();
const uint8_t* unpremultiplyTable();

// With table = premultiplyTable(), fetched once outside a loop.
inline uint32_t premultiplyFast(uint32_t argb, const uint8_t* table) {
    uint32_t a = argb >> 24;
    if (a == 255) return argb;
    const uint8_t* t = table + a * 256;
    return a << 24 | uint32_t{t[(argb >> 16) & 0xFF]} << 16 | uint32_t{t[(argb >> 8) & 0xFF]} << 8 | t[argb & 0xFF];
}

// With table = unpremultiplyTable().
inline uint32_t unpremultiplyFast(uint32_t p, const uint8_t* table) {
    uint32_t a = p >> 24;
    if (a == 255) return p;
    const uint8_t* t = table + a * 256;
    return a << 24 | uint32_t{t[(p >> 16) & 0xFF]} << 16 | uint32_t{t[(p >> 8) & 0xFF]} << 8 | t[p & 0xFF];
}

}  // namespace platform::pixels
