/*
 * Checks two number-to-text functions against tables of doubles: one takes a count of digits after
 * the point, the other a count of significant digits.
 */
#include <gtest/gtest.h>

#include "platform/core/DecimalText.hpp"

using platform::fixedText;
using platform::precisionText;

namespace {

TEST(DecimalText, FixedRoundsTheExactValueWithTiesUp) {
    struct {
        double x;
        int digits;
        const char* text;
    } cases[] = {
        {130, 1, "130.0"},   {8.5, 1, "8.5"},      {0, 1, "0.0"},       {45.0 / 7, 1, "6.4"},
        {0.25, 1, "0.3"},    {0.35, 1, "0.3"},     {2.5, 0, "3"},       {0.5, 0, "1"},
        {0.15 * 100, 0, "15"}, {99.95, 1, "100.0"}, {1.005, 2, "1.00"}, {-2.5, 0, "-2"},
        {-2.51, 0, "-3"},    {1e21, 0, "1000000000000000000000"}, {0.4999999999999999, 0, "0"},
    };
    // The stored value decides, not the decimal in the source: 0.35 is held slightly below 0.35
    // and gives 0.3, while 0.25 is an exact tie and goes up. Up means towards positive infinity,
    // so -2.5 gives -2.
    for (const auto& c : cases) EXPECT_EQ(fixedText(c.x, c.digits), c.text) << c.x;
}

TEST(DecimalText, PrecisionWithBothDigitsAndExponentForm) {
    struct {
        double x;
        const char* text;
    } cases[] = {
        {45.678, "46"},   {5, "5.0"},        {0.5, "0.50"},  {100, "1.0e+2"},     {99.5, "1.0e+2"},
        {99.4, "99"},     {0, "0.0"},        {12.5, "13"},   {0.000001, "0.0000010"}, {0.00000012, "1.2e-7"},
        {33.333333333333336, "33"},           {6.25, "6.3"},  {1234, "1.2e+3"},
    };
    for (const auto& c : cases) EXPECT_EQ(precisionText(c.x, 2), c.text) << c.x;
}

}  // namespace
