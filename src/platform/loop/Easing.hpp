#pragma once
// Easing curves for tweens: each maps the elapsed share of a tween's
// duration (0..1) to the share of the way covered, with 0 -> 0 and 1 -> 1.
//
// The default is quadratic out. Most tweens here move something to a place
// the player is watching (a member walking, a screen arriving); starting at
// full speed and settling gently reads as responsive and natural, and it is
// the gentlest of the decelerating curves, so nothing overshoots or lingers.

#include <string_view>

namespace platform::easing {

using Curve = double (*)(double);

double linear(double t);
double quadIn(double t);
double quadOut(double t);
double quadInOut(double t);
double cubicIn(double t);
double cubicOut(double t);
double cubicInOut(double t);

// The curve a tween uses when it is given none.
inline constexpr Curve DEFAULT = quadOut;

// The curve of that name ("linear", "quadIn", "quadOut", "quadInOut",
// "cubicIn", "cubicOut", "cubicInOut"), or null for any other text. Dynamic
// tween options name their curve this way.
Curve byName(std::string_view name);

}  // namespace platform::easing
