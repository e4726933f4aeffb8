/*
 * Lays out item cells in a horizontal scroll view and keeps cells only for the indexes in view.
 * Cells are created and dropped as the offset or size changes, and each new cell is reported to
 * the delegate. The loaded cells vector always mirrors m_loadedRange: the cell for index i sits at
 * position i minus the range's location. Taps on a cell are turned back into item indexes and
 * forwarded to the delegate. An optional border view marks one cell.
 */
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UISlidingPickerView.h"

#include <cmath>

using namespace ui;

std::shared_ptr<UISlidingPickerView> UISlidingPickerView::create(const Rect& frame)
{
    // The holder's delegate is set here rather than in the constructor, because a shared_ptr to
    // the strip exists only after construction.
    auto strip = std::shared_ptr<UISlidingPickerView>(new UISlidingPickerView(frame));
    strip->m_holder->setDelegate(std::static_pointer_cast<ScrollViewDelegate>(strip));
    return strip;
}

UISlidingPickerView::UISlidingPickerView(const Rect& frame)
    : View(frame), m_holder(std::make_shared<ScrollView>(Rect{0, 0, frame.width(), frame.height()}))
{
    m_holder->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    m_holder->setBackgroundColor(Color::clear());
    m_holder->setAccessibilityIdentifier("slidingStrip");
    addSubview(m_holder);
}

Rect UISlidingPickerView::cellFrame(int index) const
{
    // Cells sit side by side with spacing between them: with width 100 and spacing 10, index 3
    // starts at x 330, and every cell spans the holder's full height.
    return {double(index) * (m_cellWidth + m_cellSpacing), 0, double(m_cellWidth), m_holder->bounds().height()};
}

PickerRange UISlidingPickerView::rangeWithPreloadScreen(int screen, int left, int right) const
{
    // Turns the visible span into a cell range, widened by whole extra screens plus left and right
    // extras. With offset 250, width 320 and unit 110, cells 2 to 5 are visible; screen 1, left 2
    // and right 0 then give first max(0, -1) = 0 and last min(count - 1, 6).
    double x = m_holder->contentOffset().x, w = m_holder->bounds().width();
    float u = float(m_cellWidth + m_cellSpacing);
    int first = std::max(0, int(std::floor(x / u)) - screen - left);
    int last = std::min(m_itemCount - 1, int(std::floor((x + w) / u)) + screen + right);
    // With no items, last is -1 and first is 0, so the length is clamped to 0 and not negative.
    return {first, std::max(0, last - first + 1)};
}

void UISlidingPickerView::updateContentSize()
{
    // The spacing after the last cell is dropped: 5 cells of width 100 with spacing 10 give a
    // content width of 540.
    m_holder->setContentSize({double(m_itemCount) * (m_cellWidth + m_cellSpacing) - m_cellSpacing, 0});
}

std::shared_ptr<UIPickerViewCell> UISlidingPickerView::makeCell(int index)
{
    auto cell = UIPickerViewCell::create();
    cell->setFrame(cellFrame(index));
    cell->setTag(index);
    cell->setAccessibilityIdentifier("stripCell." + std::to_string(index));
    cell->setDelegate(std::static_pointer_cast<UIPickerViewCellDelegate>(
        std::static_pointer_cast<UISlidingPickerView>(shared_from_this())));
    // Inserted at the bottom of the holder's subview stack, so any other holder subviews stay
    // above the cells.
    m_holder->insertSubview(cell, 0);
    return cell;
}

void UISlidingPickerView::announce(int index)
{
    if (auto delegate = m_delegate.lock())
        delegate->pickerViewCellAddedForIndex(*this, index);
    // The delegate hears of the new cell first, and only then is asked to update it.
    updateCellAtIndex(index);
}

void UISlidingPickerView::reloadData()
{
    auto delegate = m_delegate.lock();
    for (size_t k = 0; k < m_loadedCells.size(); ++k) {
        m_loadedCells[k]->removeFromSuperview();
        // Old cells are reported with their old indexes, before the count and range are replaced.
        if (delegate)
            delegate->pickerViewCellRemovedForIndex(*this, m_loadedRange.location + int(k));
    }
    m_loadedCells.clear();
    m_itemCount = delegate ? delegate->numberOfItemsInSlidingPicker(*this) : 0;
    m_loadedRange = visibleRange();
    // All cells are created before any is announced, so getCellAtIndex finds every loaded index
    // during the delegate callbacks. Announcements then run from right to left.
    for (int index = m_loadedRange.location; index < m_loadedRange.end(); ++index)
        m_loadedCells.push_back(makeCell(index));
    for (int index = m_loadedRange.end() - 1; index >= m_loadedRange.location; --index)
        announce(index);
    updateContentSize();
}

void UISlidingPickerView::reloadDataFromBeginning()
{
    // m_quiet keeps this offset reset from reaching checkRange and the delegate, because
    // reloadData rebuilds every cell straight after.
    m_quiet = true;
    m_holder->setContentOffset({0, 0});
    m_quiet = false;
    reloadData();
}

void UISlidingPickerView::reloadDataFromEnding()
{
    auto delegate = m_delegate.lock();
    // The count and content size are refreshed first, so the end offset uses the new width: 10
    // cells of unit 110 give 1090, and a bounds width of 320 puts the offset at 770.
    m_itemCount = delegate ? delegate->numberOfItemsInSlidingPicker(*this) : 0;
    updateContentSize();
    m_quiet = true;
    m_holder->setContentOffset({std::max(0.0, m_holder->contentSize().width - m_holder->bounds().width()), 0});
    m_quiet = false;
    reloadData();
}

void UISlidingPickerView::checkRange()
{
    PickerRange wanted = visibleRange();
    PickerRange old = m_loadedRange;
    auto delegate = m_delegate.lock();
    // The loop walks from back to front so each erase leaves the positions still to be visited
    // unchanged. What survives is the cells inside the wanted range, still contiguous and in
    // order.
    for (int k = int(m_loadedCells.size()) - 1; k >= 0; --k) {
        int index = old.location + k;
        if (wanted.contains(index))
            continue;
        m_loadedCells[size_t(k)]->removeFromSuperview();
        m_loadedCells.erase(m_loadedCells.begin() + k);
        if (delegate)
            delegate->pickerViewCellRemovedForIndex(*this, index);
    }
    PickerRange kept = wanted.intersection(old);
    std::vector<int> before, after;   // new indexes, in the order they are announced
    // Without overlap every old cell was removed, and the new indexes are pushed in descending
    // order so that front insertion leaves them ascending. Otherwise the cells left of the kept
    // block are prepended nearest first and those on the right are appended.
    if (kept.length == 0) {
        for (int index = wanted.end() - 1; index >= wanted.location; --index)
            before.push_back(index);
    } else {
        for (int index = kept.location - 1; index >= wanted.location; --index)
            before.push_back(index);
        for (int index = kept.end(); index < wanted.end(); ++index)
            after.push_back(index);
    }
    for (int index : before)
        m_loadedCells.insert(m_loadedCells.begin(), makeCell(index));
    for (int index : after)
        m_loadedCells.push_back(makeCell(index));
    // The range is updated before any announcement so that getCellAtIndex maps indexes to the new
    // positions inside the callbacks.
    m_loadedRange = wanted;
    for (int index : before)
        announce(index);
    for (int index : after)
        announce(index);
}

void UISlidingPickerView::scrollViewDidScroll(ScrollView&)
{
    if (m_quiet)
        return;
    checkRange();
    if (auto delegate = m_delegate.lock())
        delegate->pickerViewDidScroll(*this);
}

void UISlidingPickerView::setFrame(const Rect& frame)
{
    Size old = bounds().size;
    View::setFrame(frame);
    // A move that keeps the size changes neither the visible cells nor the preload counts, so
    // nothing is recomputed.
    if (bounds().size == old)
        return;
    updateContentSize();
    if (m_loadedRange.length > 0 || m_itemCount > 0)
        checkRange();   // a wider strip shows more cells
    if (auto delegate = m_delegate.lock())
        delegate->updateWithScreenPreloadCount();
}

UIPickerViewCell* UISlidingPickerView::getCellAtIndex(int index) const
{
    // The second test guards the position lookup if the vector and the range ever disagree in
    // size.
    if (!m_loadedRange.contains(index) || size_t(index - m_loadedRange.location) >= m_loadedCells.size())
        return nullptr;
    return m_loadedCells[size_t(index - m_loadedRange.location)].get();
}

void UISlidingPickerView::setImage(const Image& image, int index)
{
    if (auto* cell = getCellAtIndex(index))
        cell->imageView().setImage(image);
}

void UISlidingPickerView::updateCellAtIndex(int index)
{
    auto* cell = getCellAtIndex(index);
    if (auto delegate = m_delegate.lock(); cell && delegate)
        delegate->pickerViewWillUpdateCell(*this, *cell, index);
}

void UISlidingPickerView::clearCellImages()
{
    for (auto& cell : m_loadedCells)
        cell->imageView().setImage({});
}

int UISlidingPickerView::numberOfVisibleCellsLoaded() const
{
    Rect visible{m_holder->contentOffset(), m_holder->bounds().size};
    int loaded = 0;
    for (auto& cell : m_loadedCells)
        loaded += cell->frame().intersects(visible) && cell->imageView().image() ? 1 : 0;
    return loaded;
}

void UISlidingPickerView::showFrameViewItemAtIndex(int index)
{
    // A negative or unloaded index removes the border and resets the marked index to -1.
    auto* cell = index >= 0 ? getCellAtIndex(index) : nullptr;
    if (!cell) {
        if (m_cellBorder)
            m_cellBorder->removeFromSuperview();
        m_cellBorder.reset();
        m_cellBorderIndex = -1;
        return;
    }
    if (!m_cellBorder) {
        m_cellBorder = std::make_shared<View>();
        m_cellBorder->setBackgroundColor(Color::clear());
        m_cellBorder->setUserInteractionEnabled(false);
    }
    // The border grows past the cell by half the spacing plus one on each side: spacing 10 gives 6
    // points.
    double grow = std::floor(m_cellSpacing * 0.5) + 1;
    m_cellBorder->setFrame(cell->bounds().insetBy(-grow, -grow));
    // Adding the border as a subview of the cell makes it move with that cell. Touches pass
    // through it because user interaction is disabled.
    cell->addSubview(m_cellBorder);
    m_cellBorderIndex = index;
}

int UISlidingPickerView::indexOf(const UIPickerViewCell& cell) const
{
    // A linear search over loaded cells; a cell that is no longer loaded gives -1, and the tap
    // handlers below then forward nothing.
    for (size_t k = 0; k < m_loadedCells.size(); ++k)
        if (m_loadedCells[k].get() == &cell)
            return m_loadedRange.location + int(k);
    return -1;
}

void UISlidingPickerView::toggleSelectCell(UIPickerViewCell& cell)
{
    if (int index = indexOf(cell); index >= 0)
        if (auto delegate = m_delegate.lock())
            delegate->pickerViewDidToggleSelectingItemAtIndex(*this, index);
}

void UISlidingPickerView::selectCell(UIPickerViewCell& cell)
{
    if (int index = indexOf(cell); index >= 0)
        if (auto delegate = m_delegate.lock())
            delegate->pickerViewDidSelectItemAtIndex(*this, index);
}

void UISlidingPickerView::actionCell(UIPickerViewCell& cell)
{
    if (int index = indexOf(cell); index >= 0)
        if (auto delegate = m_delegate.lock())
            delegate->pickerViewDidActionItemAtIndex(*this, index);
}
