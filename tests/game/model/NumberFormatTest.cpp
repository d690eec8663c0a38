/*
 * Checks four number-to-text functions against one table of function, input and exact text, so a
 * single loop covers them all.
 */
#include <gtest/gtest.h>

#include "game/model/NumberFormat.hpp"

namespace {

using namespace model::NumberFormat;

TEST(NumberFormat, TheFourFormatsOfTheStoryTexts) {
    // Ties and range edges matter here: whole turns 0.5 into 1, where printf's round-to-even would
    // give 0, and twoSignificant switches to an exponent at 100.
    struct {
        std::string (*format)(double);
        double x;
        const char* text;
    } cases[] = {
        {plain, 10, "10"},           {plain, 85, "85"},          {plain, 76.5, "76.5"},
        {plain, 0.1 * 3, "0.30000000000000004"},
        {oneDecimal, 130, "130.0"},  {oneDecimal, 8.5, "8.5"},   {oneDecimal, 0, "0.0"},
        {oneDecimal, 45.0 / 7, "6.4"}, {oneDecimal, 0.05, "0.1"},
        {whole, 0.15 * 100, "15"},   {whole, 100, "100"},        {whole, 0.5, "1"},
        {whole, 29.999999999999996, "30"},
        {twoSignificant, 45.678, "46"}, {twoSignificant, 5, "5.0"}, {twoSignificant, 0.5, "0.50"},
        {twoSignificant, 100, "1.0e+2"}, {twoSignificant, 200.0 / 3, "67"}, {twoSignificant, 0.0000001, "1.0e-7"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.format(c.x), c.text) << c.x;
}

}  // namespace
