/*
 * Polynomial easing curves and their lookup by name. None of them clamps its input, so callers
 * keep t within 0..1.
 */
#include "platform/loop/Easing.hpp"

#include <array>
#include <utility>

namespace platform::easing {

double linear(double t) { return t; }

double quadIn(double t) { return t * t; }

double quadOut(double t) { return 1 - (1 - t) * (1 - t); }

double quadInOut(double t) {
    if (t < 0.5) return 2 * t * t;
    // The second half mirrors the first and meets it at 0.5; t = 0.75 gives u = 0.5 and 0.875.
    const double u = 2 - 2 * t;
    return 1 - u * u / 2;
}

double cubicIn(double t) { return t * t * t; }

double cubicOut(double t) {
    const double u = 1 - t;
    return 1 - u * u * u;
}

double cubicInOut(double t) {
    if (t < 0.5) return 4 * t * t * t;
    const double u = 2 - 2 * t;
    return 1 - u * u * u / 2;
}

Curve byName(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, Curve>, 7> curves{{
        {"linear", linear},
        {"quadIn", quadIn},
        {"quadOut", quadOut},
        {"quadInOut", quadInOut},
        {"cubicIn", cubicIn},
        {"cubicOut", cubicOut},
        {"cubicInOut", cubicInOut},
    }};
    // The match is exact and case-sensitive; the result can be null, so check it before calling.
    for (const auto& [curveName, curve] : curves)
        if (curveName == name) return curve;
    return nullptr;
}

}  // namespace platform::easing
