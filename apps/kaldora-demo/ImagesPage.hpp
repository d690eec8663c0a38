#pragma once
// The gallery's page of images: the title picture in each of the six scale
// modes, a small picture in each of the nine alignments, and a framed
// picture stretched by nine-slice scaling. Pictures come from the program's
// embedded assets by name.

#include <memory>
#include <ostream>

#include "vornui/components/Page.hpp"

namespace demo {

std::shared_ptr<vornui::components::Page> makeImagesPage(std::ostream& log);

}  // namespace demo
