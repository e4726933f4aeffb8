#pragma once
#include "platform/ui/views/IndexedCells.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/TableViewCell.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ui {

class TableView;

struct IndexPath {
    int section = 0;
    int row = 0;
    bool operator==(const IndexPath&) const = default;
    auto operator<=>(const IndexPath&) const = default;
};

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int tableViewNumberOfRowsInSection(TableView&, int section) = 0;
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, IndexPath indexPath) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // No answer: the table's row height (or section header and footer height).
    virtual std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, IndexPath) { return std::nullopt; }
    virtual std::optional<double> tableViewHeightForHeaderInSection(TableView&, int) { return std::nullopt; }
    virtual std::optional<double> tableViewHeightForFooterInSection(TableView&, int) { return std::nullopt; }
    virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, int) { return nullptr; }
    virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView&, int) { return nullptr; }
    // A row's cell is about to come into view.
    virtual void tableViewWillDisplayCell(TableView&, TableViewCell&, IndexPath) {}
    // The row a tap selects, or none to refuse the tap.
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView&, IndexPath indexPath)
    {
        return indexPath;
    }
    virtual void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath) {}
    virtual bool tableViewShouldIndentWhileEditingRowAtIndexPath(TableView&, IndexPath) { return true; }
    virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView&, IndexPath)
    {
        return TableViewCellEditingStyle::Delete;
    }
};

// Rows of cells from a data source, one below the other in sections with optional header and footer views,
// scrolling. Only the rows that meet the visible area have cells: a row that scrolls out gives its cell back to
// the reuse pool (when the cell has a reuse identifier) for `dequeueReusableCell`, and a row that scrolls in
// asks the data source for one. A tap on a row selects it.
class TableView : public ScrollView, public IndexedCells {
public:
    static constexpr double editingIndentation = 38;
    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);

    TableViewStyle style() const { return m_style; }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    double sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(double height);
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);
    Color separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(Color color) { m_separatorColor = color; }
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }

    // Forgets every cell and every height; the rows in view are asked for again.
    void reloadData();
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
    int numberOfSections();
    int numberOfRowsInSection(int section);

    // The cell shown for a row, or null when the row is not in view.
    TableViewCell* cellForRowAtIndexPath(IndexPath indexPath);
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::vector<TableViewCell*> visibleCells();
    // Header view of a section while it is in view, or null.
    View* headerViewForSection(int section);
    std::optional<IndexPath> indexPathForRowAtPoint(Point point);
    // In content coordinates; empty for a row that does not exist.
    Rect rectForRowAtIndexPath(IndexPath indexPath);
    Rect rectForHeaderInSection(int section);
    void scrollToRowAtIndexPath(IndexPath indexPath, TableViewScrollPosition position, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void selectRow(std::optional<IndexPath> indexPath);

    // Scripts: rows numbered through all sections.
    int numberOfIndexedCells() override;
    View* revealCellAtIndex(int index) override;

    void setFrame(const Rect& frame) override;
    void layoutSubviews() override;
    void touchesEnded(const Touches& touches) override;

protected:
    void contentOffsetDidChange() override;

private:
    struct SectionGeometry {
        Rect header;
        std::vector<Rect> rows;
        Rect footer;
    };
    void measureIfNeeded();
    void tile();
    void placeCell(IndexPath indexPath, TableViewCell& cell);
    void giveBack(std::shared_ptr<TableViewCell> cell);

    TableViewStyle m_style;
    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_tableDelegate;
    double m_rowHeight = 44;
    double m_sectionHeaderHeight = 0;
    double m_sectionFooterHeight = 0;
    bool m_editing = false;
    bool m_allowsSelection = true;
    bool m_measured = false;
    bool m_tiling = false;
    Color m_separatorColor = Color::white(0.8);
    std::vector<SectionGeometry> m_geometry;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> m_cells;   // the rows in view
    std::map<int, std::shared_ptr<View>> m_headers;                // the section headers in view
    std::map<int, std::shared_ptr<View>> m_footers;
    std::vector<std::shared_ptr<TableViewCell>> m_reusable;
    std::optional<IndexPath> m_selected;
};

}
