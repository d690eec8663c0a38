#pragma once
// The gallery's pages, in the order of its tabs. To add a page, write a
// file with its factory and add one line to the list in GalleryPages.cpp.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "vornui/components/Page.hpp"

namespace demo {

// A new page; its listeners may hold the log, which outlives every page.
using PageFactory = std::function<std::shared_ptr<vornui::components::Page>(std::ostream& log)>;

struct GalleryPage {
    std::string id;     // for --page and the "page ID" line
    std::string title;  // on its tab
    PageFactory make;
};

const std::vector<GalleryPage>& galleryPages();


}  // namespace demo
