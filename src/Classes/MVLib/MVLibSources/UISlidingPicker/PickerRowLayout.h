#pragma once
#include "platform/foundation/Geometry.h"
#include "platform/ui/views/TableView.h"

#include <cstddef>

// How the picker grid lays its items out in rows: how many stand side by side, how wide each cell is and how far
// the row stands in from the left. The table's rows and the lookup of an item's cell both read this one value, so
// an item's row and column are reckoned one way.
struct PickerRowLayout {
    int perRow = 4;
    float leftMargin = 0;
    double cellWidth = 50;   // one item per row widens it to the table's width

    // `width` is the table's; cell size and spacing as the grid uses them for how the device is held. Scrollable
    // groups put a whole group in one row; thumb size 2 puts one item in each row.
    static PickerRowLayout forWidth(double width, Size cellSize, Size spacing, int thumbSize, bool scrollableGroups);

    int rows(int items) const { return (items + perRow - 1) / perRow; }
    // The item cells of row `row` in a section of `items` items: the last row holds the rest.
    int cellsInRow(int items, int row) const;
    int firstItemOfRow(int row) const { return row * perRow; }
    ui::IndexPath rowOf(ui::IndexPath item) const { return {item.section, item.row / perRow}; }
    size_t columnOf(ui::IndexPath item) const { return size_t(item.row % perRow); }
    // Where the cell in `column` sits in its row.
    Rect cellFrame(int column, Size spacing, double cellHeight) const
    {
        return {leftMargin + (cellWidth + spacing.width) * column, spacing.height, cellWidth, cellHeight};
    }
    // The width a row of `count` cells scrolls over when groups scroll.
    double scrollWidth(int count, Size spacing) const
    {
        return (count - 1) * spacing.width + count * cellWidth + 2 * leftMargin;
    }
};
