#pragma once
// A vertical list of selectable rows: one cell per item of a ListCollection,
// stacked in the scroll container's inner container at cellSize apart and
// kept in a radio group, so at most one is selected. There is no recycling:
// a rebuild removes every cell and makes a new one per item. It happens at
// the render pass after items or itemRender was set, after refresh, or after
// the collection sent "change" (not "vornui_change": changes through the
// collection show after refresh).
//
// Cells outside the box are hidden, so drawing and hit tests skip them and
// a long list costs per frame about what its visible rows cost.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Box.hpp"

#include "vornui/components/ScrollContainer.hpp"

namespace vornui::data {
class ListCollection;
}
namespace vornui::managers {
class RadioGroup;
}

namespace vornui::components {

class ListItem;

class List : public ScrollContainer {
    PLATFORM_REFLECTED(List)
public:
    using Cell = std::shared_ptr<ListItem>;
    using CellFactory = std::function<Cell()>;

    // An array or a ListCollection.
    explicit List(platform::ConstructKey key, platform::Value items = nullptr, platform::Value dataSource = nullptr);
    void afterConstruct() override;

    void createChildren() override;
    void initialize() override;

    // The theme's style function for lists; the list never calls it.
    static StyleFactory defaultStyleFactory();

    // --- Items ----------------------------------------------------------------
    const std::shared_ptr<data::ListCollection>& items() const { return items_; }
    // An array is wrapped, a collection taken; anything else is ignored.
    // Clears the selection and rebuilds at the next pass.
    void setItems(const platform::Value& items);
    void refresh();
    int32_t length() const;
    platform::Value getItem(int32_t index) const;

    // --- Cells -------------------------------------------------------------------
    const CellFactory& itemRender() const { return itemRender_; }
    void setItemRender(CellFactory factory);
    // A factory of cells of class T, made with no arguments.
    template <class T>
    static CellFactory cellClass() {
        return [] { return platform::make<T>(); };
    }
    Cell getItemView() const;
    const std::string& labelField() const { return labelField_; }
    void setLabelField(const std::string& v) { labelField_ = v; }
    double cellSize() const { return cellSize_; }
    void setCellSize(double v) { cellSize_ = v; }
    // Runs a pending rebuild first.
    const std::vector<Cell>& cells();
    // The cell at the position, or null.
    Cell getCell(int32_t index) const;
    void addCell(const Cell& cell);
    void removeCell(const Cell& cell);
    const std::shared_ptr<managers::RadioGroup>& btnGroup() const { return btnGroup_; }

    // --- Selection ------------------------------------------------------------------
    int32_t index() const;
    // A new value selects through the group, then "vornui_select" with it.
    void setIndex(int32_t v);
    platform::Value selectedItem() const;
    void setSelectedItem(const platform::Value& item);
    Cell selection() const { return getCell(index()); }
    void setSelection(const Cell& cell);
    void select(int32_t index) { setIndex(index); }
    // Puts the cell at the top, or as far as the content reaches, at rest.
    void scrollTo(int32_t index);
    bool selectEnable = true;

    // Kept for users; the cells always stand in one column.
    double repeatX() const { return repeatX_; }
    void setRepeatX(double v);
    double repeatY() const { return repeatY_; }
    void setRepeatY(double v);
    double spaceX() const { return spaceX_; }
    void setSpaceX(double v);
    double spaceY() const { return spaceY_; }
    void setSpaceY(double v);

    void redraw() override;
    void resize() override;

protected:
    // Measured once per change of the cells, not every frame.
    double innerContentWidth() const override;
    double innerContentHeight() const override;
    void contentChanged() override { measured_ = false; }
    void onFrame(const std::shared_ptr<platform::Event>& event) override;

private:
    void rebuild();
    Cell makeCell(int32_t i);
    // Shows the cells that reach into the box and hides those that left it.
    void showVisibleCells();
    void onGroupEvent(const std::shared_ptr<platform::Event>& event);
    void onCollectionChange(const std::shared_ptr<platform::Event>& event);
    void onContentResize(const std::shared_ptr<platform::Event>& event);
    void onCellPointer(const std::shared_ptr<platform::Event>&) {}
    void onCellResize(const std::shared_ptr<platform::Event>& event);
    void listenToCell(const Cell& cell, bool on);
    platform::Value itemRenderValue() const;
    void setItemRenderValue(const platform::Value& v);
    void measure() const;
    // A cell's box in the inner container's coordinates.
    static platform::Box boxOf(const ListItem& cell);

    CellFactory itemRender_;
    std::shared_ptr<data::ListCollection> items_;
    double cellSize_ = 60;
    std::shared_ptr<managers::RadioGroup> btnGroup_;
    std::string labelField_;
    bool rendersFlag_ = true;
    std::vector<Cell> cells_;
    double repeatX_ = 1, repeatY_ = 1, spaceX_ = 0, spaceY_ = 0;
    platform::Value constructorItems_;
    platform::Value itemRenderValue_;
    // The inner container's content size, kept while the cells stay as they are.
    mutable bool measured_ = false;
    mutable double contentW_ = 0, contentH_ = 0;
    size_t shownFirst_ = 0, shownEnd_ = 0;
};

}  // namespace vornui::components
