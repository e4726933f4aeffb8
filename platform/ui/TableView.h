/*
 * Declares the table view and the two interfaces it consults. The data source supplies sections,
 * row counts and cells. The delegate's defaults give every row the table's height, a Delete
 * editing style and indentation. Rows are named by IndexPath, whose ordering keeps the table's
 * maps in display order.
 */
#pragma once
#include "platform/ui/TableViewCell.h"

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
    // The defaulted comparison orders by section, then by row, so {0, 5} sorts before {1, 0}.
    // Layout relies on this map order to stack rows.
    auto operator<=>(const IndexPath&) const = default;
};

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellEditingStyle { None, Delete, Insert };

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int tableViewNumberOfRowsInSection(TableView&, int section) = 0;
    // This is called once per row while loading; returning null leaves the row out.
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView&, IndexPath indexPath) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    // No answer: the table's row height.
    virtual std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, IndexPath) { return std::nullopt; }
    virtual void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath) {}
    virtual bool tableViewShouldIndentWhileEditingRowAtIndexPath(TableView&, IndexPath) { return true; }
    virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView&, IndexPath)
    {
        return TableViewCellEditingStyle::Delete;
    }
};

// Rows of cells from a data source, one below the other; a tap on a row selects it. Cells handed back with a
// reuse identifier are kept for `dequeueReusableCell`.
class TableView : public View {
public:
    // The number of points a cell is indented by when its row indents in editing mode.
    static constexpr double editingIndentation = 38;
    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);

    TableViewStyle style() const { return m_style; }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    Color separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(Color color) { m_separatorColor = color; }

    void reloadData();
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
    // The cell shown for a row, or null.
    TableViewCell* cellForRowAtIndexPath(IndexPath indexPath) const;
    // Uses the rects from the last layout, so it finds nothing before a layout or after
    // reloadData.
    std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
    // Returns an empty Rect for a row that has none.
    Rect rectForRowAtIndexPath(IndexPath indexPath) const;
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void selectRow(std::optional<IndexPath> indexPath);

    void layoutSubviews() override;
    void touchesEnded(const Touches& touches) override;

private:
    void loadRowsIfNeeded();
    TableViewStyle m_style;
    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_delegate;
    double m_rowHeight = 44;
    bool m_editing = false;
    bool m_scrollEnabled = true;
    // True once rows were pulled from the data source; reloadData clears it.
    bool m_loaded = false;
    Color m_separatorColor = Color::white(0.8);
    std::map<IndexPath, std::shared_ptr<TableViewCell>> m_cells;
    // Each row's frame from the last layout, in table coordinates.
    std::map<IndexPath, Rect> m_rowRects;
    // Cells set aside by reloadData and handed back by dequeueReusableCell.
    std::vector<std::shared_ptr<TableViewCell>> m_reusable;
    std::optional<IndexPath> m_selected;
};

}
