/*
 * Asks each listed toolkit class for its record, so that the records exist before anything looks a
 * class up by name. The returned references are not needed; the calls matter for their effect.
 */
#include "vornui/ToolkitClasses.hpp"

#include "vornui/components/Button.hpp"
#include "vornui/components/Image.hpp"
#include "vornui/components/List.hpp"
#include "vornui/components/ListItem.hpp"
#include "vornui/components/Page.hpp"
#include "vornui/components/RadioButton.hpp"
#include "vornui/components/ScrollContainer.hpp"
#include "vornui/components/SimpleScrollBar.hpp"
#include "vornui/components/TextArea.hpp"
#include "vornui/data/ListCollection.hpp"
#include "vornui/events/ListEvent.hpp"
#include "vornui/events/VornUIEvent.hpp"
#include "vornui/managers/RadioGroup.hpp"
#include "vornui/managers/ToggleGroup.hpp"
#include "vornui/utils/PictureLoader.hpp"

namespace vornui {

// A class missing from this list becomes known by name no earlier than the first other request for
// its record, so lookups would depend on what ran before. Add new toolkit classes that are
// configured or styled by name here.
void registerToolkitClasses() {
    // A record registers itself when it is first asked for.
    components::Page::staticClass();
    components::Image::staticClass();
    components::TextArea::staticClass();
    components::Button::staticClass();
    components::List::staticClass();
    components::ListItem::staticClass();
    components::RadioButton::staticClass();
    components::ScrollContainer::staticClass();
    components::SimpleScrollBar::staticClass();
    data::ListCollection::staticClass();
    events::VornUIEvent::staticClass();
    events::ListEvent::staticClass();
    managers::RadioGroup::staticClass();
    managers::ToggleGroup::staticClass();
    utils::PictureLoader::staticClass();
}

}  // namespace vornui
