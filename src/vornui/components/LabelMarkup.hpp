#pragma once
// The runtime's markup form of a text field's text: one paragraph element
// per line, each with a font element carrying the format the paragraph
// starts with, and the text escaped.

#include <string>

#include "platform/text/TextField.hpp"

namespace vornui::components {

std::string labelMarkup(const platform::TextField& field);

}  // namespace vornui::components
