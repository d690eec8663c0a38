#include "vornUI2/components/Label.hpp"

#include "vornui/VornUI.hpp"

namespace vornUI2::components {

using platform::Args;
using platform::make;
using platform::Value;
using vornui::VornUI;

const platform::ClassRecord& Label::staticClass() {
    static const platform::ClassRecord& r =
        describe(platform::ClassBuilder<Label>("vornUI2.components::Label").base<vornui::components::Label>())
            .constructor([](const Args& a) { return make<Label>(textArgument(a.at(0)), a.get<Value>(1, nullptr)); })
            .build();
    return r;
}

void Label::setDefaultStyleFactory(StyleFactory factory) {
    setClassStyleFactory(staticClass().qualifiedName(), std::move(factory));
}

Label::StyleFactory Label::defaultStyleFactory() { return classStyleFactory(staticClass().qualifiedName()); }

std::string_view Label::styleClassName() const { return staticClass().qualifiedName(); }

void Label::preinitialize() {
    // The base's own settings are all set again below, so running it first
    // shows nothing of it; the format comes first here, not with the field.
    ContainerGeneration::preinitialize();
    format_ = VornUI::getTextFormat("label");
    setFontSize(32 * VornUI::scale());
}

}  // namespace vornUI2::components
