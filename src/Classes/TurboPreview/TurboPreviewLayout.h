#pragma once
#include "platform/ui/views/ScrollView.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/HorizontalTableView.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace av {
class Player;
}
namespace ui {
class Button;
class Label;
class PlayerView;
}

// The Turbo preview's views and where they stand: two zoomable panes holding the player that slide like pages
// (the focused one on screen, the side one waiting off screen), the strip of eight thumbnails, the head that
// marks the position on it, the counter above it and the select-all button. It lays them out for the interface
// orientation and turns the panes for the sub-session shown. Main thread.
class TurboPreviewLayout : public ui::ScrollViewDelegate,
                           public HorizontalTableViewDelegate,
                           public std::enable_shared_from_this<TurboPreviewLayout> {
public:
    static constexpr int thumbnailCount = 8;

    // Builds the views into `root`; `selectAll` runs when the select-all button is tapped.
    static std::shared_ptr<TurboPreviewLayout> create(ui::View& root, std::function<void()> selectAll);

    // Lays the views out when the interface orientation or the screen's size changed since the last time;
    // answers whether it did.
    bool layoutForInterfaceOrientation();
    // Turns both panes by `radians` (a sub-session's rotation); a quarter turn keeps them centred.
    void turnPanes(double radians);
    // "N of M" on the counter.
    void showCounter(int64_t position, int64_t framesInMode);
    // The head over the strip at the position among `framesInMode` frames.
    void placeHead(int64_t position, int64_t framesInMode);
    double thumbsHeadDisplacementPerFrame() const { return m_thumbsHeadDisplacementPerFrame; }

    // The player in the focused pane; the side pane shows nothing until a step.
    void showPlayer(std::shared_ptr<av::Player> player);
    // The side pane shows the player, ready to slide in; a step that does not slide hides it again.
    void prepareSidePane(const std::shared_ptr<av::Player>& player);
    void hideSidePane();
    // The side pane slides in from the right (`next`) or the left and becomes the focused one.
    void slideIn(bool next);
    // The strip's thumbnails, faded in.
    void showThumbnails(std::vector<std::filesystem::path> paths);
    // Lets go of the thumbnails: the strip and its cells go, and an empty strip, faded out, waits in its place.
    void releaseThumbnails();
    // The strip, the head and the counter, hidden or shown together.
    void setChromeHidden(bool hidden);

    ui::ScrollView& focusedScrollView() const;
    ui::PlayerView& focusedPlayerView() const;
    HorizontalTableView& thumbsTableView() const { return *m_thumbsTableView; }
    ui::View& thumbsHeadView() const { return *m_thumbsHeadView; }
    ui::Label& counterLabel() const { return *m_counterLabel; }
    ui::Button& selectAllButton() const { return *m_selectAllButton; }
    const std::vector<std::filesystem::path>& thumbPaths() const { return m_thumbPaths; }

    // The panes zoom their player views.
    ui::View* viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
    // The strip's eight columns.
    unsigned numberOfColumnsForTableView(HorizontalTableView&) override;
    float columnWidthForTableView(HorizontalTableView&) override;
    std::shared_ptr<ui::View> tableViewViewForIndex(HorizontalTableView& table, unsigned index) override;

private:
    explicit TurboPreviewLayout(ui::View& root) : m_root(root) {}
    void build(std::function<void()> selectAll);
    std::shared_ptr<HorizontalTableView> makeStrip();

    ui::View& m_root;   // the screen's view, which owns this layout's screen
    std::shared_ptr<ui::ScrollView> m_firstViewHoldingScrollView, m_secondViewHoldingScrollView;
    ui::ScrollView* m_sideScrollView = nullptr;   // the pane off screen that slides in next
    std::shared_ptr<ui::PlayerView> m_firstLayerHoldingView, m_secondLayerHoldingView;
    std::shared_ptr<HorizontalTableView> m_thumbsTableView;
    std::shared_ptr<ui::View> m_thumbsHeadView;
    std::shared_ptr<ui::Label> m_counterLabel;
    std::shared_ptr<ui::Button> m_selectAllButton;
    std::vector<std::filesystem::path> m_thumbPaths;
    double m_thumbsHeadDisplacementPerFrame = 0;
    int64_t m_currentOrientation = 0;   // 0 none yet, 1 portrait, 4 landscape
    Size m_laidOutSize;                 // the screen's size at the last layout
};
