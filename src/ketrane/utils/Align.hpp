#pragma once
// Alignment codes: where content sits inside a box.

#include <string_view>

namespace ketrane::utils {

struct Align {
    static constexpr const char* TOP_LEFT = "TL";
    static constexpr const char* TOP = "T";
    static constexpr const char* TOP_RIGHT = "TR";
    static constexpr const char* LEFT = "L";
    static constexpr const char* CENTER = "C";
    static constexpr const char* RIGHT = "R";
    static constexpr const char* BOTTOM_LEFT = "BL";
    static constexpr const char* BOTTOM = "B";
    static constexpr const char* BOTTOM_RIGHT = "BR";

    // Where a code puts content along one axis: 0 at the start, 0.5 in the
    // middle, 1 at the end; -1 for a code that is not listed.
    static double horizontalFactor(std::string_view code) {
        if (code == TOP_LEFT || code == LEFT || code == BOTTOM_LEFT) return 0;
        if (code == TOP || code == CENTER || code == BOTTOM) return 0.5;
        if (code == TOP_RIGHT || code == RIGHT || code == BOTTOM_RIGHT) return 1;
        return -1;
    }
    static double verticalFactor(std::string_view code) {
        if (code == TOP_LEFT || code == TOP || code == TOP_RIGHT) return 0;
        if (code == LEFT || code == CENTER || code == RIGHT) return 0.5;
        if (code == BOTTOM_LEFT || code == BOTTOM || code == BOTTOM_RIGHT) return 1;
        return -1;
    }
};

}  // namespace ketrane::utils
