/*
 * Builds the Turbo preview's views into the screen's view and keeps them placed. The views are two
 * zoomable panes that each hold a player view, the strip of thumbnails, the head over the strip,
 * the counter and the select-all button. m_sideScrollView points at the pane waiting off screen,
 * and the focused pane is always the other one, so slideIn only has to swap that pointer for both
 * focus accessors to follow. layoutForInterfaceOrientation and turnPanes size and turn the views,
 * placeHead records how far the head moves per frame, and the strip asks this object, as its
 * delegate, for columns built from m_thumbPaths.
 */
#include "src/Classes/TurboPreview/TurboPreviewLayout.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/drawing/ImageNamed.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/PlayerView.h"
#include "platform/ui/views/ViewAnimation.h"
#include "src/Classes/Device/DeviceIdiom.h"
#include "src/Classes/TurboPreview/ZTTimelineThumbsCell.h"

#include <cmath>
#include <cstdio>

namespace {

// Length of the pane slide that slideIn hands to ui::animate.
constexpr double slideDuration = 0.2;

// The strip's height, which is also its margin from each side of the screen; both the layout and
// the column width are derived from it, so the eight columns fill the strip exactly.
double stripSide() { return isPad() ? 80 : 40; }
double chromeBorder() { return isPad() ? 4 : 2; }
double chromeCorner() { return isPad() ? 10 : 5; }

// Moves the view so its frame's midpoint lands on `centre` and keeps its size: a 40 by 20 view
// centred on (100, 50) gets the origin (80, 40).
void setCentre(ui::View& view, Point centre)
{
    Rect frame = view.frame();
    view.setFrame({centre.x - frame.width() / 2, centre.y - frame.height() / 2, frame.width(), frame.height()});
}

}

// Construction and build are split because build hands weak_from_this() to the panes and the
// strip, and that pointer is empty until a shared_ptr owns the object.
std::shared_ptr<TurboPreviewLayout> TurboPreviewLayout::create(ui::View& root, std::function<void()> selectAll)
{
    auto layout = std::shared_ptr<TurboPreviewLayout>(new TurboPreviewLayout(root));
    layout->build(std::move(selectAll));
    return layout;
}

void TurboPreviewLayout::build(std::function<void()> selectAll)
{
    // The button keeps this fixed frame; the layout never moves it. The Selected image shows while
    // the controller has it selected.
    m_selectAllButton = ui::Button::create(ui::ButtonType::Custom, {20, 90, 48, 48});
    m_selectAllButton->setBackgroundColor(Color::black());
    m_selectAllButton->layer().setCornerRadius(5);
    m_selectAllButton->setImage(ui::imageNamed("select_all_empty"), ui::ControlState::Normal);
    m_selectAllButton->setImage(ui::imageNamed("select_all"), ui::ControlState::Selected);
    m_selectAllButton->setAccessibilityIdentifier("turboSelectAll");
    m_selectAllButton->addAction(ui::ControlEvent::TouchUpInside,
                                 [selectAll = std::move(selectAll)](ui::Control&) { selectAll(); });

    // The strip starts fully transparent, and so does the head below; showThumbnails fades both
    // in.
    m_thumbsTableView = makeStrip();

    m_thumbsHeadView = std::make_shared<ui::View>();
    m_thumbsHeadView->setAlpha(0);
    m_thumbsHeadView->setBackgroundColor(Color::white(0, 0.3));
    m_thumbsHeadView->layer().setBorderColor(Color::white(1));
    m_thumbsHeadView->layer().setBorderWidth(chromeBorder());
    m_thumbsHeadView->layer().setCornerRadius(chromeCorner());
    m_thumbsHeadView->setClipsToBounds(true);
    m_thumbsHeadView->setAccessibilityIdentifier("turboHead");

    m_counterLabel = std::make_shared<ui::Label>();
    m_counterLabel->layer().setCornerRadius(chromeCorner());
    m_counterLabel->setClipsToBounds(true);
    m_counterLabel->setBackgroundColor(Color::white(0, 0.6));
    m_counterLabel->setTextColor(Color::white(1));
    m_counterLabel->setTextAlignment(TextAlignment::Center);
    m_counterLabel->setFont(Font::boldSystemFont(isPad() ? 20 : 14));
    m_counterLabel->setAccessibilityIdentifier("turboCounter");

    // Each pane zooms between 1 and 3 times. It is delegated to this object, whose
    // viewForZoomingInScrollView hands back the pane's player view.
    auto makePane = [this](std::shared_ptr<ui::ScrollView>& pane, std::shared_ptr<ui::PlayerView>& holder,
                           const char* identifier) {
        pane = std::make_shared<ui::ScrollView>();
        pane->setMinimumZoomScale(1);
        pane->setMaximumZoomScale(3);
        pane->setClipsToBounds(true);
        pane->setContentOffset({0, 0});
        pane->setDelegate(weak_from_this());
        pane->setAccessibilityIdentifier(identifier);
        holder = std::make_shared<ui::PlayerView>();
        holder->setVideoGravity(av::PlayerLayer::VideoGravity::ResizeAspect);
        pane->addSubview(holder);
    };
    makePane(m_firstViewHoldingScrollView, m_firstLayerHoldingView, "turboPane1");
    makePane(m_secondViewHoldingScrollView, m_secondLayerHoldingView, "turboPane2");

    // The order of adding sets the stacking: the panes at the bottom, then the strip, the counter
    // and the head over the strip, with the button on top.
    m_root.addSubview(m_firstViewHoldingScrollView);
    m_root.addSubview(m_secondViewHoldingScrollView);
    m_root.addSubview(m_thumbsTableView);
    m_root.addSubview(m_counterLabel);
    m_root.addSubview(m_thumbsHeadView);
    m_root.addSubview(m_selectAllButton);
    // The second pane starts as the side pane, with no size and hidden, its x at the screen's
    // right edge; the first one is therefore focused.
    m_sideScrollView = m_secondViewHoldingScrollView.get();
    m_sideScrollView->setFrame({m_root.frame().width(), 0, 0, 0});
    m_sideScrollView->setHidden(true);
}

std::shared_ptr<HorizontalTableView> TurboPreviewLayout::makeStrip()
{
    auto strip = HorizontalTableView::create();
    strip->setAlpha(0);
    strip->setBackgroundColor(Color::clear());
    strip->scrollView().setBackgroundColor(Color::clear());
    strip->scrollView().setBounces(false);
    strip->layer().setBorderColor(Color::white(1));
    strip->layer().setBorderWidth(chromeBorder());
    strip->layer().setCornerRadius(chromeCorner());
    strip->setClipsToBounds(true);
    strip->setAccessibilityIdentifier("turboStrip");
    strip->setDelegate(weak_from_this());
    return strip;
}

bool TurboPreviewLayout::layoutForInterfaceOrientation()
{
    // Orientation classes: 4 for landscape, 1 for portrait and 0 for anything else, which is never
    // laid out.
    const ui::InterfaceOrientation orientation = ui::Application::shared().statusBarOrientation();
    const int64_t orientationClass = ui::isLandscape(orientation) ? 4 : ui::isPortrait(orientation) ? 1 : 0;
    // The same class at the same size has nothing to lay out again. The size counts too: the screen is built
    // before it is shown, and one shown while the phone is held sideways comes up turned only then.
    if (orientationClass == 0 || (orientationClass == m_currentOrientation && m_root.frame().size == m_laidOutSize))
        return false;
    // The space the panes leave above and below them: 25 in landscape, 30 in portrait.
    const double margin = orientationClass == 4 ? 25 : 30;
    m_currentOrientation = orientationClass;
    m_laidOutSize = m_root.frame().size;
    const double w = m_root.frame().width(), h = m_root.frame().height();
    // A zoomed pane is laid out unzoomed: its picture's frame set under a zoom would be scaled by it again at
    // the next double tap, leaving the frame small in a corner.
    for (ui::ScrollView* pane : {m_firstViewHoldingScrollView.get(), m_secondViewHoldingScrollView.get()}) {
        pane->setZoomScale(pane->minimumZoomScale());
        pane->setContentOffset({0, 0});
    }
    // The turns are taken off while the frames are set, so the frames below are the unturned ones;
    // they are put back afterwards, and the controller calls turnPanes again after a layout to
    // re-centre a quarter turn.
    const AffineTransform firstTransform = m_firstViewHoldingScrollView->transform();
    const AffineTransform secondTransform = m_secondViewHoldingScrollView->transform();
    m_firstViewHoldingScrollView->setTransform(AffineTransform::identity());
    m_secondViewHoldingScrollView->setTransform(AffineTransform::identity());
    const Rect inner{0, 0, w, h - 2 * margin};
    m_firstViewHoldingScrollView->setFrame({0, margin, w, h - 2 * margin});
    // The second pane keeps its x, so a side pane that waits off screen stays there.
    m_secondViewHoldingScrollView->setFrame({m_secondViewHoldingScrollView->frame().x(), margin, w, h - 2 * margin});
    for (ui::ScrollView* pane : {m_firstViewHoldingScrollView.get(), m_secondViewHoldingScrollView.get()})
        pane->setContentSize(inner.size);
    m_firstLayerHoldingView->setFrame(inner);
    m_secondLayerHoldingView->setFrame(inner);
    m_firstViewHoldingScrollView->setTransform(firstTransform);
    m_secondViewHoldingScrollView->setTransform(secondTransform);

    // On a 375 by 667 phone screen, s = 40 and the strip is at (40, 527), 295 wide and 40 high;
    // recentring gives x = (375 - 295) / 2 = 40 again, because the width is w - 2s.
    const double s = stripSide();
    Rect strip{s, h - 3.5 * s, w - 2 * s, s};
    strip = {(w - strip.width()) / 2, strip.y(), strip.width(), strip.height()};
    m_thumbsTableView->setFrame(strip);
    const double stripHeight = strip.height();
    // The head is 0.75 by 1.25 strip heights (30 by 50 on a phone) and is centred on the strip's
    // left edge until placeHead moves it.
    m_thumbsHeadView->setFrame({0, 0, 0.75 * stripHeight, 1.25 * stripHeight});
    setCentre(*m_thumbsHeadView, {strip.x(), strip.center().y});
    // The counter is 100 by 20 (150 by 30 on a pad), centred one strip height above the strip's
    // centre.
    const double c = isPad() ? 150 : 100;
    m_counterLabel->setFrame({0, 0, c, 0.2 * c});
    setCentre(*m_counterLabel, {strip.center().x, strip.center().y - stripHeight});

    // The offsets are cleared again now that the content sizes have changed.
    m_firstViewHoldingScrollView->setContentOffset({0, 0});
    m_secondViewHoldingScrollView->setContentOffset({0, 0});
    return true;
}

void TurboPreviewLayout::turnPanes(double radians)
{
    const AffineTransform turn = AffineTransform::rotation(radians);
    m_firstViewHoldingScrollView->setTransform(turn);
    m_secondViewHoldingScrollView->setTransform(turn);
    const double w = m_root.frame().width(), h = m_root.frame().height();
    // A half turn, or no turn, leaves the frame's width equal to the screen's, and the early
    // return keeps the frames from the last layout. After a quarter turn, a 375 by 607 pane has a
    // frame 607 wide, so the code goes on.
    if (std::abs(m_firstViewHoldingScrollView->frame().width() - w) < 0.5)
        return;
    // A quarter turn: the panes keep their unturned bounds, centred on the screen (the side one left of it).
    const Rect b = m_firstViewHoldingScrollView->bounds();
    const Rect inner{0, 0, b.width(), b.height()};
    m_firstLayerHoldingView->setFrame(inner);
    m_secondLayerHoldingView->setFrame(inner);
    ui::ScrollView& focused = focusedScrollView();
    focused.setBounds(inner);
    focused.setContentSize(inner.size);
    focused.setCenter({w / 2, h / 2});
    m_sideScrollView->setBounds(inner);
    m_sideScrollView->setContentSize(inner.size);
    m_sideScrollView->setCenter({-w / 2, h / 2});
}

void TurboPreviewLayout::showCounter(int64_t position, int64_t framesInMode)
{
    // 64 bytes hold " of " and two 64-bit numbers of at most 20 characters each.
    char text[64];
    std::snprintf(text, sizeof text, "%lld of %lld", static_cast<long long>(position),
                  static_cast<long long>(framesInMode));
    m_counterLabel->setText(text);
}

void TurboPreviewLayout::placeHead(int64_t position, int64_t framesInMode)
{
    const Rect strip = m_thumbsTableView->frame();
    // Zero frames give a displacement of 0. The gestures read this value through the accessor to
    // turn a drag of the head into frames.
    m_thumbsHeadDisplacementPerFrame = framesInMode > 0 ? strip.width() / double(framesInMode) : 0;
    // Positions below 2 put the head at the strip's left edge. With a strip at x = 40, 295 wide,
    // and 10 frames, the displacement is 29.5 and position 4 centres the head at 40 + 4 × 29.5 =
    // 158.
    const double x = position < 2 ? strip.x() : strip.x() + double(position) * m_thumbsHeadDisplacementPerFrame;
    setCentre(*m_thumbsHeadView, {x, m_thumbsHeadView->center().y});
}

void TurboPreviewLayout::showPlayer(std::shared_ptr<av::Player> player)
{
    // Only the focused pane keeps the player; the other player view is cleared. A null player
    // clears both, which is how releaseMedia empties the panes.
    ui::PlayerView& focused = focusedPlayerView();
    (&focused == m_firstLayerHoldingView.get() ? m_secondLayerHoldingView : m_firstLayerHoldingView)
        ->setPlayer(nullptr);
    focused.setPlayer(std::move(player));
}

void TurboPreviewLayout::prepareSidePane(const std::shared_ptr<av::Player>& player)
{
    // The side pane's own player view is picked by comparing the side pointer with the second
    // pane. Both panes then show the same player.
    m_sideScrollView->setHidden(false);
    (m_sideScrollView == m_secondViewHoldingScrollView.get() ? m_secondLayerHoldingView : m_firstLayerHoldingView)
        ->setPlayer(player);
}

void TurboPreviewLayout::hideSidePane() { m_sideScrollView->setHidden(true); }

void TurboPreviewLayout::slideIn(bool next)
{
    ui::ScrollView& focused = focusedScrollView();
    ui::ScrollView* side = m_sideScrollView;
    const Rect focusedFrame = focused.frame();
    const double width = side->frame().width();
    // The incoming pane is placed one width to the right of the origin for next, or to the left
    // for previous, before it is unhidden.
    side->setFrame({next ? width : -width, side->frame().y(), side->frame().width(), side->frame().height()});
    side->setHidden(false);
    // The pane coming in is the focused one from now on; the one leaving waits off screen.
    m_sideScrollView = &focused;
    ui::ScrollView* leaving = &focused;
    ui::animate(
        slideDuration,
        [side, leaving, focusedFrame, next] {
            side->setFrame(focusedFrame);
            leaving->setFrame({next ? -focusedFrame.width() : focusedFrame.width(), focusedFrame.y(),
                               focusedFrame.width(), focusedFrame.height()});
        },
        [weak = weak_from_this(), leaving](bool) {
            auto layout = weak.lock();
            if (layout && layout->m_sideScrollView == leaving)
                leaving->setHidden(true);
        });
}

void TurboPreviewLayout::showThumbnails(std::vector<std::filesystem::path> paths)
{
    // The paths are stored before refreshData, because tableViewViewForIndex reads them to build
    // each column.
    m_thumbPaths = std::move(paths);
    // The closure holds the layout until the fade ends: the strip goes to 0.85 and the head to 1.
    ui::animate(0.3, [layout = shared_from_this()] {
        layout->m_thumbsTableView->setAlpha(0.85);
        layout->m_thumbsHeadView->setAlpha(1.0);
    });
    m_thumbsTableView->refreshData();
}

void TurboPreviewLayout::releaseThumbnails()
{
    m_thumbPaths.clear();
    // The fresh strip starts transparent and takes the old strip's frame, hidden state and place
    // in the stacking, so hiding the chrome and the layout go on working on it.
    auto fresh = makeStrip();
    fresh->setFrame(m_thumbsTableView->frame());
    fresh->setHidden(m_thumbsTableView->isHidden());
    m_root.insertSubviewAbove(fresh, *m_thumbsTableView);
    // The cells are taken out of their superview one by one before the old strip goes, so none of
    // them stays behind in the view tree holding a picture.
    for (const auto& cell : m_thumbsTableView->pageViews())
        if (cell)
            cell->removeFromSuperview();
    m_thumbsTableView->removeFromSuperview();
    m_thumbsTableView = std::move(fresh);
}

void TurboPreviewLayout::setChromeHidden(bool hidden)
{
    // This sets the hidden flag only; the fade alpha set by showThumbnails is left as it is.
    m_thumbsTableView->setHidden(hidden);
    m_thumbsHeadView->setHidden(hidden);
    m_counterLabel->setHidden(hidden);
}

ui::ScrollView& TurboPreviewLayout::focusedScrollView() const
{
    return m_sideScrollView == m_secondViewHoldingScrollView.get() ? *m_firstViewHoldingScrollView
                                                                   : *m_secondViewHoldingScrollView;
}

ui::PlayerView& TurboPreviewLayout::focusedPlayerView() const
{
    return m_sideScrollView == m_secondViewHoldingScrollView.get() ? *m_firstLayerHoldingView
                                                                   : *m_secondLayerHoldingView;
}

// Any other scroll view that asks gets no view to zoom.
ui::View* TurboPreviewLayout::viewForZoomingInScrollView(ui::ScrollView& scrollView)
{
    if (&scrollView == m_firstViewHoldingScrollView.get())
        return m_firstLayerHoldingView.get();
    if (&scrollView == m_secondViewHoldingScrollView.get())
        return m_secondLayerHoldingView.get();
    return nullptr;
}

unsigned TurboPreviewLayout::numberOfColumnsForTableView(HorizontalTableView&) { return thumbnailCount; }

float TurboPreviewLayout::columnWidthForTableView(HorizontalTableView&)
{
    // This matches the strip's width of w - 2s: on a 375-point screen, (375 - 80) / 8 = 36.875 per
    // column.
    return float((m_root.frame().width() - 2 * stripSide()) / thumbnailCount);
}

std::shared_ptr<ui::View> TurboPreviewLayout::tableViewViewForIndex(HorizontalTableView& table, unsigned index)
{
    // A dequeued view that is not a thumbnail cell casts to null, and a new cell is made in its
    // place.
    std::shared_ptr<ZTTimelineThumbsCell> cell =
        std::dynamic_pointer_cast<ZTTimelineThumbsCell>(table.dequeueColumnView());
    const double width = table.columnWidth();
    if (!cell)
        cell = std::make_shared<ZTTimelineThumbsCell>();
    cell->setFrame({0, 0, width, table.bounds().height()});
    cell->setAccessibilityIdentifier("turboThumb" + std::to_string(index));
    Image picture;
    // An index past the paths, or a file that cannot be read, gives an empty picture. A reused
    // cell therefore never keeps its old thumbnail.
    if (index < m_thumbPaths.size()) {
        if (auto read = Image::withContentsOfFile(m_thumbPaths[index]))
            picture = *read;
    }
    cell->imageView().setImage(picture);
    return cell;
}
