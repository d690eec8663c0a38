#pragma once
// The second generation's scale methods are the first generation's.

#include "vornui/utils/ScaleMethod.hpp"

namespace vornUI2::utils {

using ScaleMethod = vornui::utils::ScaleMethod;

}  // namespace vornUI2::utils
