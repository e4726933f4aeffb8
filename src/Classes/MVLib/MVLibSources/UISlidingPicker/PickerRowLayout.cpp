/*
 * Works out one grid row layout from the table's width, and how many cells a given row holds.
 */
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerRowLayout.h"

#include <algorithm>
#include <cmath>

PickerRowLayout PickerRowLayout::forWidth(double width, Size cellSize, Size spacing, int thumbSize,
                                          bool scrollableGroups)
{
    PickerRowLayout layout;
    // Scrollable groups put up to 10000 items in one row.
    if (scrollableGroups)
        layout.perRow = 10000;
    else if (thumbSize == 2)
        layout.perRow = 1;
    else
        layout.perRow = std::max(1, int(std::floor(float((width + spacing.width) / (cellSize.width + spacing.width)))));
    layout.cellWidth = thumbSize == 2 ? width - 2 * spacing.width : cellSize.width;
    double rowWidth = layout.perRow * (layout.cellWidth + spacing.width) - spacing.width;
    // Centres the row: 4 cells of 70 with spacing 10 take 310, so in 320 the margin is 5; a row
    // wider than the table gets 0.
    layout.leftMargin = float(std::max(0.0, std::floor((width - rowWidth) / 2)));
    return layout;
}

int PickerRowLayout::cellsInRow(int items, int row) const
{
    // With 10 items and 4 per row, rows 0 and 1 hold 4 and row 2 holds 2; 8 items give 4 in every
    // row.
    if (items == 0)
        return 0;
    int rest = items % perRow;
    return row == rows(items) - 1 && rest > 0 ? rest : perRow;
}
