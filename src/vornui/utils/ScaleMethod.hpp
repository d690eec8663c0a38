#pragma once
// The ways the theme derives the global scale from the stage.

namespace vornui::utils {

struct ScaleMethod {
    static constexpr const char* DPI = "dpi";                // screen dpi ÷ design dpi
    static constexpr const char* WIDTH = "width";            // stage width ÷ design width
    static constexpr const char* HEIGHT = "height";          // stage height ÷ design height
    static constexpr const char* MAX_LENGTH = "maxLength";  // the larger of the two
    static constexpr const char* MIN_LENGTH = "minLength";  // the smaller of the two
    static constexpr const char* NONE = "none";              // unchanged
};

}  // namespace vornui::utils
