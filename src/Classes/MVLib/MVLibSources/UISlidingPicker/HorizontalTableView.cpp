/*
 * Lays out a paged row of equally wide columns inside a scroll view, and asks a weakly held
 * delegate for the column count, the column width and each column's view. The width is asked once
 * and cached along with the table's width at that moment, and layoutSubviews drops the cache when
 * the table's width changes. Scrolling updates the current column, and layoutPages then keeps as
 * subviews only the columns around it, giving every other loaded view to the pool that
 * dequeueColumnView draws from. The navigate methods move the scroll offset with animation.
 */
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/HorizontalTableView.h"

#include <algorithm>
#include <cmath>

using namespace ui;

// The table is made its scroll view's delegate here, once a shared_ptr owns it; the constructor is
// private, so every table is made through create.
std::shared_ptr<HorizontalTableView> HorizontalTableView::create(const Rect& frame)
{
    auto table = std::shared_ptr<HorizontalTableView>(new HorizontalTableView(frame));
    table->m_scrollView->setDelegate(std::static_pointer_cast<ScrollViewDelegate>(table));
    return table;
}

// The scroll view starts at the table's size and, with the autoresizing mask below, keeps filling
// it; the table clips, so columns outside its bounds are not drawn.
HorizontalTableView::HorizontalTableView(const Rect& frame)
    : View(frame), m_scrollView(std::make_shared<ScrollView>(Rect{0, 0, frame.width(), frame.height()}))
{
    setClipsToBounds(true);
    setAutoresizesSubviews(true);
    m_scrollView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    m_scrollView->setBackgroundColor(Color::clear());
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setAlwaysBounceVertical(false);
    m_scrollView->setAccessibilityIdentifier("horizontalTable");
    addSubview(m_scrollView);
}

// Zero without a delegate, so every loop sized by it does nothing.
unsigned HorizontalTableView::numberOfPages()
{
    auto delegate = m_delegate.lock();
    return delegate ? delegate->numberOfColumnsForTableView(*this) : 0;
}

// After one delegate answer the width is cached, and the table's width is stored beside it so
// layoutSubviews can tell when to ask again; without a delegate it answers 0 and caches nothing,
// so the next call asks again.
float HorizontalTableView::columnWidth()
{
    if (m_columnWidth)
        return *m_columnWidth;
    auto delegate = m_delegate.lock();
    if (!delegate)
        return 0;
    m_columnWidth = delegate->columnWidthForTableView(*this);
    m_widthOfColumns = bounds().width();
    return *m_columnWidth;
}

// Loaded columns leave the table without going to the pool, and the slots become one null per
// column; the next layout asks the delegate again for the columns it shows.
void HorizontalTableView::refreshData()
{
    for (auto& view : m_pageViews)
        if (view)
            view->removeFromSuperview();
    m_pageViews.assign(numberOfPages(), nullptr);
    setNeedsLayout();
}

// Only loaded columns are marked; empty slots get their views at the next layout.
void HorizontalTableView::refreshVisibleRows()
{
    for (auto& view : m_pageViews)
        if (view)
            view->setNeedsLayout();
}

void HorizontalTableView::shouldShowScrolls(bool show)
{
    m_scrollView->setShowsHorizontalScrollIndicator(show);
    m_scrollView->setShowsVerticalScrollIndicator(show);
}

// Null views are ignored, so the pool never hands out null.
void HorizontalTableView::queueColumnView(std::shared_ptr<View> view)
{
    if (view)
        m_columnPool.push_back(std::move(view));
}

// Last in, first out: pooling A and then B gives B first.
std::shared_ptr<View> HorizontalTableView::dequeueColumnView()
{
    if (m_columnPool.empty())
        return nullptr;
    auto view = m_columnPool.back();
    m_columnPool.pop_back();
    return view;
}

// The column whose left edge is at or before the offset: offset 250 with width 100 gives 2. A
// negative (bounced) offset gives 0, and so does a width not yet known.
size_t HorizontalTableView::physicalPageIndex() const
{
    float width = m_columnWidth.value_or(0);
    if (width <= 0)
        return 0;
    return size_t(std::max(0.0, std::floor(m_scrollView->contentOffset().x / width)));
}

// Goes through columnWidth(), so it asks the delegate when no width is cached yet.
void HorizontalTableView::setPhysicalPageIndex(size_t index)
{
    m_scrollView->setContentOffset({double(index) * columnWidth(), 0});
}

void HorizontalTableView::layoutSubviews()
{
    View::layoutSubviews();
    // The column width is the delegate's answer for the table as wide as it was then: a table made wider or
    // narrower (the screen turned) asks again and has its columns made anew, the current one kept at the left.
    if (m_columnWidth && bounds().width() != m_widthOfColumns) {
        m_columnWidth.reset();
        for (auto& slot : m_pageViews)
            poolColumn(slot);
        // columnWidth() asks the delegate again here; column 3 with a new width of 120 puts the
        // offset at 360.
        m_scrollView->setContentOffset({double(m_currentPhysicalPageIndex) * columnWidth(), 0});
    }
    // The content is as wide as all the columns: 12 columns of 100 give 1200.
    m_scrollView->setContentSize({numberOfPages() * double(columnWidth()), bounds().height()});
    layoutPages();
}

// The view joins the pool before it leaves its superview, so something keeps holding it
// throughout.
void HorizontalTableView::poolColumn(std::shared_ptr<View>& slot)
{
    if (!slot)
        return;
    m_columnPool.push_back(slot);
    slot->removeFromSuperview();
    slot.reset();
}

// Loads slots from two columns before the current one up to m_visibleColumnCount after it: a
// 320-wide page with 100-wide columns gives 3 + 2 = 5, so columns current−2 to current+4. Every
// slot outside the first..last span that loaded goes to the pool.
void HorizontalTableView::layoutPages()
{
    float width = columnWidth();
    auto delegate = m_delegate.lock();
    if (width <= 0 || !delegate)
        return;
    // Keeps one slot per column when the delegate's count has changed since refreshData.
    if (m_pageViews.size() != numberOfPages())
        m_pageViews.resize(numberOfPages());
    int64_t count = int64_t(m_pageViews.size());
    m_visibleColumnCount = int64_t(pageSize().width / width) + 2;
    int64_t first = -1, last = -1;
    for (int64_t i = -2; i < m_visibleColumnCount; ++i) {
        int64_t column = int64_t(m_currentPhysicalPageIndex) + i;
        if (column < 0 || column >= count)
            continue;
        auto& slot = m_pageViews[size_t(column)];
        if (!slot) {
            // A null answer leaves the slot empty and skips the column.
            slot = delegate->tableViewViewForIndex(*this, unsigned(column));
            if (!slot)
                continue;
            m_scrollView->addSubview(slot);
        }
        // Each view keeps its own width; only its place and its height are set here.
        double own = slot->frame().width();
        slot->setFrame({double(column) * own, 0, own, pageSize().height});
        first = first < 0 ? column : first;
        last = column;
    }
    // If nothing loaded, first stays −1 and every slot goes to the pool.
    for (int64_t column = 0; column < count; ++column)
        if (!(column >= first && column <= last && first >= 0))
            poolColumn(m_pageViews[size_t(column)]);
}

// Lays out again only when the scroll crosses into another column, not on every move.
void HorizontalTableView::scrollViewDidScroll(ScrollView&)
{
    size_t page = physicalPageIndex();
    if (page == m_currentPhysicalPageIndex)
        return;
    m_currentPageIndex = m_currentPhysicalPageIndex = page;
    layoutPages();
}

// Scrolls back by navigationStep columns but not below 0: from column 7 with width 100 the target
// is 200, and from column 3 it is 0.
void HorizontalTableView::navigateLeft()
{
    if (m_currentPageIndex == 0)
        return;
    double target = std::max(0.0, (double(m_currentPageIndex) - navigationStep) * columnWidth());
    m_scrollView->setContentOffset({target, 0}, true);
}

// Jumps straight back to the first column.
void HorizontalTableView::navigateLeft1()
{
    if (m_currentPageIndex != 0)
        m_scrollView->setContentOffset({0, 0}, true);
}

// True while columns remain beyond those that fit: with 10 columns of which 3 fit, column 6 gives
// 9 < 10 (true) and column 7 gives 10 (false).
bool HorizontalTableView::canNavigateRight()
{
    float width = columnWidth();
    size_t fit = width > 0 ? size_t(bounds().width() / width) : 0;
    return m_currentPageIndex + fit < numberOfPages();
}

// Moves navigationStep columns on from the current one: column 2 with width 100 targets 700.
void HorizontalTableView::navigateRight()
{
    if (canNavigateRight())
        m_scrollView->setContentOffset({double(m_currentPageIndex + navigationStep) * columnWidth(), 0}, true);
}

void HorizontalTableView::navigateRight1()
{
    if (canNavigateRight())
        m_scrollView->setContentOffset({double(columnWidth()), 0}, true);
}

// Content size and offset are set from the current column before layoutSubviews runs, so the
// layout finds the offset at that column; every loaded column is unhidden first.
void HorizontalTableView::didRotate()
{
    m_scrollView->setContentSize({numberOfPages() * double(columnWidth()), bounds().height()});
    m_scrollView->setContentOffset({double(m_currentPhysicalPageIndex) * columnWidth(), 0});
    for (auto& view : m_pageViews)
        if (view)
            view->setHidden(false);
    layoutSubviews();
}
