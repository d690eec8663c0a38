#pragma once
// The toolkit gallery: a column of tabs at the top right, one per page of
// galleryPages(), and the page of the chosen tab filling the rest of the
// stage. A page left behind is torn down; a chosen one is made anew. It
// reports as lines:
//   page ID        a page is shown
//   key CODE       a key went down (the runtime key code)
//   resize W H     the stage took a new size

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Callback.hpp"
#include "platform/display/Stage.hpp"
#include "vornui/components/Button.hpp"
#include "vornui/components/Container.hpp"
#include "vornui/components/Page.hpp"

namespace demo {

class Gallery {
public:
    // The stage takes the gallery's background; the toolkit root must have
    // been initialised on it.
    Gallery(const std::shared_ptr<platform::Stage>& stage, std::ostream& log);
    Gallery(const Gallery&) = delete;
    Gallery& operator=(const Gallery&) = delete;

    // Shows the page of that id; false for an unknown one.
    bool show(const std::string& id);
    const std::string& current() const { return currentId_; }

private:
    void buildTabs(platform::Stage& stage);
    void placeForScale();
    void listen(platform::Stage& stage);

    std::ostream& log_;
    std::shared_ptr<vornui::components::Container> area_;
    std::shared_ptr<vornui::components::Container> tabs_;
    std::vector<std::shared_ptr<vornui::components::Button>> buttons_;
    std::shared_ptr<vornui::components::Page> page_;
    std::string currentId_;
    std::shared_ptr<platform::LifetimeToken> token_ = platform::makeLifetimeToken();
};

}  // namespace demo
