#pragma once

namespace ui {
class TableViewCell;
}

// The rounded corners of the Settings table's cells: each section reads as one rounded card.
class SettingsCellCorners {
public:
    // Masks the cell to a rectangle of the given width and the cell's height whose given corners
    // (ui::RectCorner) are rounded by 10 points; no corner masks it to the plain rectangle.
    static void setRoundedCorners(unsigned corners, ui::TableViewCell& cell, double width);
    // The corners a row rounds: the first row's top, the last row's bottom, all four for a row alone.
    static unsigned roundedCornersOfRow(int row, int rowCount);
};
