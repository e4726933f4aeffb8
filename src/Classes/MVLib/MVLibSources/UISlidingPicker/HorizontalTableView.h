#pragma once
#include "platform/ui/views/ScrollView.h"

#include <memory>
#include <optional>
#include <vector>

class HorizontalTableView;

// What the paged table asks of its data source; all three are required.
class HorizontalTableViewDelegate {
public:
    virtual ~HorizontalTableViewDelegate() = default;
    virtual unsigned numberOfColumnsForTableView(HorizontalTableView&) = 0;
    virtual float columnWidthForTableView(HorizontalTableView&) = 0;
    // The column's view; it may come from dequeueColumnView().
    virtual std::shared_ptr<ui::View> tableViewViewForIndex(HorizontalTableView&, unsigned index) = 0;
};

// Equally wide columns side by side in a horizontal scroll view. Only the columns near the visible part are
// subviews; the others go back to a pool for reuse. Navigation moves by groups of columns.
class HorizontalTableView : public ui::View, public ui::ScrollViewDelegate {
public:
    static constexpr int navigationStep = 5;

    static std::shared_ptr<HorizontalTableView> create(const Rect& frame = {});

    void setDelegate(std::weak_ptr<HorizontalTableViewDelegate> delegate) { m_delegate = std::move(delegate); }
    ui::ScrollView& scrollView() const { return *m_scrollView; }
    // One slot per column: its view once asked for, else null.
    const std::vector<std::shared_ptr<ui::View>>& pageViews() const { return m_pageViews; }
    const std::vector<std::shared_ptr<ui::View>>& columnPool() const { return m_columnPool; }
    size_t currentPageIndex() const { return m_currentPageIndex; }

    void refreshData();
    void refreshVisibleRows();
    void shouldShowScrolls(bool show);
    void queueColumnView(std::shared_ptr<ui::View> view);
    // The most recently pooled view, taken out of the pool, or null.
    std::shared_ptr<ui::View> dequeueColumnView();
    unsigned numberOfPages();
    float columnWidth();
    Size pageSize() const { return m_scrollView->bounds().size; }
    size_t physicalPageIndex() const;
    void setPhysicalPageIndex(size_t index);
    void navigateLeft();
    void navigateLeft1();
    void navigateRight();
    void navigateRight1();
    // After the interface turned: back to the current column.
    void didRotate();

    void layoutSubviews() override;
    void scrollViewDidScroll(ui::ScrollView&) override;

private:
    explicit HorizontalTableView(const Rect& frame);
    void layoutPages();
    bool canNavigateRight();
    // The column's view, if loaded, leaves the table for the pool; its slot is empty again.
    void poolColumn(std::shared_ptr<ui::View>& slot);

    std::vector<std::shared_ptr<ui::View>> m_pageViews;
    std::shared_ptr<ui::ScrollView> m_scrollView;
    size_t m_currentPageIndex = 0;
    size_t m_currentPhysicalPageIndex = 0;
    int64_t m_visibleColumnCount = 0;
    std::optional<float> m_columnWidth;
    double m_widthOfColumns = 0;   // the table's width when the column width was asked
    std::weak_ptr<HorizontalTableViewDelegate> m_delegate;
    std::vector<std::shared_ptr<ui::View>> m_columnPool;
};
