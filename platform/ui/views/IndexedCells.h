#pragma once

namespace ui {

class View;

// A view that shows numbered cells (a grid, a table): scripts reach cell `index` through it as a person would,
// scrolling it into view first.
class IndexedCells {
public:
    virtual ~IndexedCells() = default;
    virtual int numberOfIndexedCells() = 0;
    // The cell on screen for `index` after scrolling it into view, or null when there is no such cell.
    virtual View* revealCellAtIndex(int index) = 0;
};

}
