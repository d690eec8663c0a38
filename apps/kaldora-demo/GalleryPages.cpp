/*
 * Holds the ordered table of pages, built on the first call and then shared by reference; it
 * stores factories, so no page is made until one of them is called.
 */
#include "GalleryPages.hpp"

#include "ControlsPage.hpp"
#include "GenerationsPage.hpp"
#include "ImagesPage.hpp"
#include "LayoutPage.hpp"
#include "ListsPage.hpp"
#include "WindowPage.hpp"

namespace demo {

const std::vector<GalleryPage>& galleryPages() {
    static const std::vector<GalleryPage> pages = {
        {"window", "窗口", makeWindowPage},
        {"layout", "布局", makeLayoutPage},
        {"images", "图片", makeImagesPage},
        {"controls", "控件", makeControlsPage},
        {"lists", "列表", makeListsPage},
        {"generations", "两代", makeGenerationsPage},
    };
    return pages;
}

}  // namespace demo
