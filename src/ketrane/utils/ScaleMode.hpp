#pragma once
// Scale modes: how content is fitted to a box.

namespace ketrane::utils {

struct ScaleMode {
    static constexpr const char* EXACT_FIT = "exactFit";    // fills the box, proportions not kept
    static constexpr const char* SHOW_ALL = "showAll";      // all inside, proportions kept
    static constexpr const char* FULL_FILL = "fullFill";    // box covered, proportions kept
    static constexpr const char* WIDTH_ONLY = "widthOnly";  // width fits, proportions kept
    static constexpr const char* HEIGHT_ONLY = "heightOnly";
    static constexpr const char* NONE = "none";  // scale unchanged
};

}  // namespace ketrane::utils
