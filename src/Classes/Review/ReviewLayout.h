#pragma once
#include <cstdint>
#include <functional>

#include "platform/ui/app/Orientation.h"

class ReviewBars;
class ReviewGrid;
class ReviewSaving;
class ReviewShareSide;
class ReviewTurboTable;

namespace ui {
class NavigationBar;
class View;
class ViewController;
}

// The review screen's layout: the bars as the screen stands and whether they take touches, the grid's columns
// for the orientation, and the parts placed again after a rotation. Main thread.
class ReviewLayout {
public:
    // What the layout needs of the review screen besides its parts.
    struct Host {
        // The parts plugged in after the screen was made; none while absent.
        std::function<ReviewShareSide*()> shareSide;
        std::function<ReviewTurboTable*()> turboTable;
        // The application's progress popup, once made.
        std::function<ui::View*()> popupView;
    };

    ReviewLayout(ui::ViewController& screen, Host host, ReviewBars& bars, ReviewGrid& grid, const ReviewSaving& saving)
        : m_screen(screen), m_host(std::move(host)), m_bars(bars), m_grid(grid), m_saving(saving)
    {
    }

    // The screen is set up in action mode, which nothing leaves.
    void enterActionMode() { m_isInActionMode = true; }
    // The Preview button of the layout without action mode: action mode, its bars and its toolbar.
    void selectAndExport();
    bool isInActionMode() const { return m_isInActionMode; }
    void setupNavBarAndToolBarForActionMode(bool action);
    // The bars placed for the mode the screen is in.
    void placeBars() { setupNavBarAndToolBarForActionMode(m_isInActionMode); }
    // The bars and the grid take touches, or not; never while a save to the photo library reads its photos.
    void setBarsTouchable(bool touchable);

    void preadjustCoordinates(ui::InterfaceOrientation orientation);
    void orientationChanged(ui::InterfaceOrientation orientation);
    void setupConstantsForInterfaceOrientation(ui::InterfaceOrientation orientation);
    void adjustViewCoordinates();
    void setupFrameForTurboTable();
    // What the nib's grid, hidden under the picker, reports: the columns of the screen as it stands, and the
    // thumbnails' width of the idiom and the size chosen (small or large) as it stood at the last full set-up.
    int64_t numberOfColumns() const { return m_numberOfColumns; }
    double cellSize() const { return m_cellSize; }
    void setupCellSize() { m_cellSize = thumbnailCellSize(); }
    // The thumbnails' width as the settings stand now.
    static double thumbnailCellSize();

private:
    ui::NavigationBar* toolbar() const;

    ui::ViewController& m_screen;
    Host m_host;
    ReviewBars& m_bars;
    ReviewGrid& m_grid;
    const ReviewSaving& m_saving;
    int64_t m_numberOfColumns = 0;
    double m_cellSize = 0;
    bool m_isInActionMode = false;
    bool m_performingLayout = false;
};
