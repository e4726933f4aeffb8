/*
 * Drives a sliding strip of thumbnails: shows and hides its holder view with animation, and keeps
 * a loaded range of indexes around the visible cells whose thumbnails are cached in the items.
 * Missing thumbnails are fetched from the delegate, either directly or on a background queue
 * through a request queue whose results are stored on the main thread. The selection is an ordered
 * list of item indexes, and each selected cell's badge comes from the delegate by its rank in that
 * list. Crop buttons appear under the last selected wide item. Each show or hide takes a new
 * animation generation, so completions of a superseded animation do nothing. Pickers are made
 * through `create` because building needs `shared_from_this`.
 */
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UISlidingPicker.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/app/Device.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerHolderAnimation.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIPickerItemList.h"
#include "src/Classes/MVLib/MVLibSources/Vendor/UIImageExt.h"

#include <algorithm>
#include <cmath>

using namespace ui;

namespace {

bool pad() { return Device::current().isPad(); }

}

std::shared_ptr<UISlidingPicker> UISlidingPicker::create(int cellWidth, int cellSpacing)
{
    // A thumbnail's request owns the picker on a global queue while it runs: whichever lets go last, the picker leaves
    // the view tree on the main thread.
    auto picker = dispatch::destroyedOnMainThread(new UISlidingPicker());
    // `build` hands `shared_from_this` to the strip and the buttons, so it runs only once the
    // shared pointer exists.
    picker->build(cellWidth, cellSpacing);
    return picker;
}

UISlidingPicker::~UISlidingPicker()
{
    // Detaches the holder, whichever owner lets go of the picker last.
    if (m_holderView)
        m_holderView->removeFromSuperview();
}

void UISlidingPicker::build(int cellWidth, int cellSpacing)
{
    // Control buttons are 72 points square on iPad and 44 on phones.
    const double c = pad() ? 72 : 44, spinnerSide = pad() ? 32 : 26;
    m_holderShowRect = m_showRect;
    // This is only an initial size; `showWithRect` sets the real frame each time the picker is
    // shown.
    m_holderView = std::make_shared<UIElementsHolderView>(Rect{{0, 0}, m_showRect.size});
    m_holderView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    m_holderView->setBackgroundColor(Color::black());
    m_holderView->setClipsToBounds(true);
    m_holderView->setAccessibilityIdentifier("slidingPicker");
    m_pickerView = UISlidingPickerView::create(m_holderView->bounds());
    m_pickerView->setBackgroundColor(Color::black());
    m_pickerView->setCellWidth(cellWidth);
    m_pickerView->setCellSpacing(cellSpacing);
    m_pickerView->setDelegate(std::static_pointer_cast<UISlidingPickerViewDelegate>(shared_from_this()));
    m_holderView->addSubview(m_pickerView);

    std::weak_ptr<UISlidingPicker> weak = shared_from_this();
    // Buttons capture the picker weakly, so they never keep it alive, and their action runs only
    // while it exists.
    auto button = [&](Rect frame, const char* identifier, void (UISlidingPicker::*action)()) {
        auto made = Button::create(ButtonType::Custom, frame);
        made->setAccessibilityIdentifier(identifier);
        made->addAction(ControlEvent::TouchUpInside, [weak, action](Control&) {
            if (auto self = weak.lock())
                ((*self).*action)();
        });
        return made;
    };
    Rect holder = m_holderView->bounds();
    const uint32_t leftTopBottom =
        Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleTopMargin | Autoresizing::FlexibleBottomMargin;
    // Sits at the holder's right edge, vertically centred.
    m_closeButton = button({holder.width() - c, holder.height() / 2 - c / 2, c, c}, "slidingPickerClose",
                           &UISlidingPicker::closePicker);
    m_closeButton->setAutoresizingMask(leftTopBottom);
    m_closeButton->setImage(UIImageExt::sizedImageNamed("314-close-window.png", pad()), ControlState::Normal);
    m_holderView->addSubview(m_closeButton);

    m_video =
        PickerInlineVideo::create([](UIPickerViewCell& cell, bool shown) { cell.playImageView().setHidden(!shown); });

    m_spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    m_spinner->setFrame({holder.midX() - spinnerSide / 2, holder.midY() - spinnerSide / 2, spinnerSide, spinnerSide});
    m_spinner->setAutoresizingMask(Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleRightMargin
                                   | Autoresizing::FlexibleTopMargin | Autoresizing::FlexibleBottomMargin);
    // The spinner is hidden and shown explicitly by `checkAndShowSpinner`, not by stopping it.
    m_spinner->setHidesWhenStopped(false);
    m_spinner->setHidden(true);
    m_holderView->addSubview(m_spinner);

    // The play picture points right; turned, it points up or down.
    Image play = UIImageExt::sizedImageNamed("play.png", pad());
    const uint32_t leftBottom = Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleBottomMargin;
    // Both crop buttons start hidden; `setItemSelected` shows them under a wide item.
    m_upButton = button({100, 0, c, c}, "slidingPickerCropUp", &UISlidingPicker::setUpperCrop);
    m_upButton->setImage(play ? play.withOrientation(ImageOrientation::Left) : play, ControlState::Normal);
    m_downButton = button({100, c, c, c}, "slidingPickerCropDown", &UISlidingPicker::setLowerCrop);
    m_downButton->setImage(play ? play.withOrientation(ImageOrientation::Right) : play, ControlState::Normal);
    for (auto& crop : {m_upButton, m_downButton}) {
        crop->setAutoresizingMask(leftBottom);
        crop->setHidden(true);
        m_holderView->addSubview(crop);
    }
    calculatePreloadCount();
}

// Showing and hiding

void UISlidingPicker::showWithRect(const Rect& rect, View& view, int animationType, uint32_t autoresizing)
{
    // Only a hidden picker can be shown; a show during showing, shown or hiding is ignored.
    if (m_animationState != AnimationState::Hidden)
        return;
    m_animationState = AnimationState::Showing;
    m_animationType = animationType;
    // Only animation types 1 and 2 go on to lay out and present the holder.
    if (animationType != 1 && animationType != 2)
        return;
    m_holderView->setAutoresizingMask(autoresizing);
    m_showRect = rect;
    const double m = pad() ? 20 : 10;
    // Example on a phone with a rect 100 high: m 10 gives grow {60, 10}.
    const Size grow{(rect.height() + 2 * m) / 2, m};
    m_holderShowRect = pickerRoundedHolderFrame(rect, grow);
    m_holderView->setFrame(m_holderShowRect);
    view.addSubview(m_holderView);
    m_pickerView->setFrame(pickerRoundedGridFrame(rect, grow));
    // Thumbnails start loading before the holder animates in.
    reloadItemsData();
    if (auto delegate = m_delegate.lock())
        delegate->slidingPickerWillShow(*this);

    uint64_t generation = ++m_animationGeneration;
    std::weak_ptr<UISlidingPicker> weak = shared_from_this();
    auto shown = [weak, generation](bool) {
        // A hide that came in between wins: this end belongs to a showing that is over.
        if (auto self = weak.lock(); self && self->m_animationGeneration == generation)
            self->m_animationState = AnimationState::Shown;
    };
    animatePickerHolderIn(m_holderView, animationType, m_holderShowRect, shown);
}

void UISlidingPicker::hide(bool animated)
{
    // Waiting requests and playback stop even when the hide below is then ignored.
    m_requests.clearWaiting();
    stopPlaying();
    if (!animated) {
        // Bumping the generation makes any pending show or hide completion stale before the hide
        // finishes at once.
        ++m_animationGeneration;
        hideCompleted();
        return;
    }
    // Ignored while the picker is still coming in: its showing must still end in the shown state, or it would
    // stay on screen with every later close and show ignored.
    if (m_animationState != AnimationState::Shown || !m_holderView->superview())
        return;
    m_animationState = AnimationState::Hiding;
    uint64_t generation = ++m_animationGeneration;
    std::weak_ptr<UISlidingPicker> weak = shared_from_this();
    auto done = [weak, generation](bool) {
        if (auto self = weak.lock(); self && self->m_animationGeneration == generation)
            self->hideCompleted();
    };
    animatePickerHolderOut(m_holderView, m_animationType, done);
}

void UISlidingPicker::hideCompleted()
{
    // The items stay, but their thumbnails and the selection are dropped, so the next show starts
    // unselected and reloads its images.
    clearImages();
    m_holderView->removeFromSuperview();
    m_selectedIndexes.clear();
    m_animationState = AnimationState::Hidden;
    if (auto delegate = m_delegate.lock())
        delegate->slidingPickerDidHide(*this);
}

// Items

void UISlidingPicker::setItems(std::vector<std::shared_ptr<UIPickerItem>> items, std::vector<int> selectedIndexes)
{
    m_items = std::move(items);
    // The indexes are not checked here; `getSelectedItems` skips any that are out of range.
    m_selectedIndexes = std::move(selectedIndexes);
    reloadData();
}

std::vector<std::shared_ptr<UIPickerItem>> UISlidingPicker::getSelectedItems() const
{
    std::vector<std::shared_ptr<UIPickerItem>> selected;
    for (int index : m_selectedIndexes)
        if (index >= 0 && index < int(m_items.size()))
            selected.push_back(m_items[size_t(index)]);
    return selected;
}

void UISlidingPicker::setItemsData(const plist::Dict& data)
{
    pickeritems::List list = pickeritems::read(data, pickeritems::applicationFolders());
    setItems(std::move(list.items), std::move(list.selection));
}

plist::Dict UISlidingPicker::getSelectedItemsData() const { return pickeritems::write(getSelectedItems()); }

void UISlidingPicker::reloadData()
{
    // Measured from here, the next scroll's movement does not include the jump caused by
    // reloading.
    m_previousPosition = m_pickerView->position();
    if (m_initialPositionIsLeft)
        m_pickerView->reloadDataFromBeginning();
    else
        m_pickerView->reloadDataFromEnding();
    reloadItemsData();
}

void UISlidingPicker::deselectAllItems()
{
    // Empties the selection before updating cells, so `pickerViewWillUpdateCell` sees every former
    // index as unselected.
    auto former = std::move(m_selectedIndexes);
    m_selectedIndexes.clear();
    for (int index : former)
        m_pickerView->updateCellAtIndex(index);
}

void UISlidingPicker::clearImages()
{
    for (auto& item : m_items)
        item->setImage({});
    m_pickerView->clearCellImages();
}

// Loading

void UISlidingPicker::calculatePreloadCount()
{
    double pitch = m_pickerView->cellWidth() + m_pickerView->cellSpacing();
    // The number of cells that fit across the strip, rounded up. Example: width 330 with pitch 64
    // gives 6.
    m_screenPreloadCount = int(std::ceil(m_pickerView->bounds().width() / pitch));
}

PickerRange UISlidingPicker::screenRange() const
{
    return m_pickerView->rangeWithPreloadScreen(m_screenPreloadCount, 0, 0);
}

PickerRange UISlidingPicker::adjustedRange() const
{
    return m_pickerView->rangeWithPreloadScreen(m_screenPreloadCount, m_preloadCountLeft, m_preloadCountRight);
}

void UISlidingPicker::pickerViewDidScroll(UISlidingPickerView&)
{
    stopPlaying();
    hideCropButtons();
    float position = m_pickerView->position();
    float moved = position - m_previousPosition;
    m_previousPosition = position;
    // During a fast scroll only two screens are preloaded. The remaining preload budget goes to
    // the side the strip moves toward: the right when the position grew, otherwise the left.
    // Example: a preload count of 10 with a screen range 6 long gives 4 extra on that side.
    if (std::fabs(moved) > fastScroll)
        m_screenPreloadCount = 2;
    else
        calculatePreloadCount();
    int extra = std::max(0, m_preloadCount - screenRange().length);
    m_preloadCountLeft = moved > 0 ? 0 : extra;
    m_preloadCountRight = moved > 0 ? extra : 0;
    checkRange();
    checkAndShowSpinner();
}

void UISlidingPicker::updateWithScreenPreloadCount()
{
    calculatePreloadCount();
    checkRange();
}

void UISlidingPicker::checkRange()
{
    // Items in the old range but outside the new one lose their thumbnails and waiting requests.
    // Only indexes that are new to the range are then requested, visible ones first.
    PickerRange old = m_loadedRange;
    PickerRange wanted = adjustedRange();
    PickerRange kept = wanted.intersection(old);
    pickeritems::forgetLeaving(old, kept, m_items, m_requests);
    m_loadedRange = wanted;
    PickerRange visible = m_pickerView->visibleRange();
    auto fresh = [&](int index) { return !kept.contains(index) && index < int(m_items.size()); };
    auto inOrder = [&](bool visibleOnes) {
        std::vector<int> order;
        auto take = [&](int index) {
            if (fresh(index) && visible.contains(index) == visibleOnes)
                order.push_back(index);
        };
        // The new part lies before the old range, after it, or both. Example: old [10,20) and
        // wanted [14,24) leave nothing before and request 23 down to 20. With no old range, the
        // whole wanted range is requested from its end downward.
        int beforeEnd = std::min(wanted.end(), old.length ? old.location : wanted.location);
        int afterStart = std::max(wanted.location, old.length ? old.end() : wanted.location);
        if (visibleOnes) {
            for (int index = wanted.end() - 1; index >= afterStart; --index)
                take(index);
            for (int index = wanted.location; index < beforeEnd; ++index)
                take(index);
        } else {
            for (int index = wanted.location; index < beforeEnd; ++index)
                take(index);
            for (int index = wanted.end() - 1; index >= afterStart; --index)
                take(index);
        }
        return order;
    };
    for (int index : inOrder(true))
        getImageForIndex(index, true);
    for (int index : inOrder(false))
        getImageForIndex(index, false);
}

void UISlidingPicker::reloadItemsData()
{
    // Every request and cached image is dropped. Visible cells are then asked for first, in
    // ascending order, and the rest of the loaded range from its end downward.
    m_requests.clear();
    for (auto& item : m_items)
        item->setImage({});
    hideCropButtons();
    m_itemCount = int(m_items.size());
    m_loadedRange = adjustedRange();
    PickerRange visible = m_pickerView->visibleRange();
    for (int index = m_loadedRange.location; index < m_loadedRange.end(); ++index)
        if (visible.contains(index) && index < m_itemCount)
            getImageForIndex(index, true);
    for (int index = m_loadedRange.end() - 1; index >= m_loadedRange.location; --index)
        if (!visible.contains(index) && index < m_itemCount)
            getImageForIndex(index, false);
}

void UISlidingPicker::getImageForIndex(int index, bool first)
{
    // Indexes outside the loaded range are ignored, so a scroll that moves away cancels work not
    // yet started.
    if (!m_loadedRange.contains(index) || index >= int(m_items.size()))
        return;
    auto& item = m_items[size_t(index)];
    if (item->image()) {
        m_pickerView->setImage(item->image(), index);
        return;
    }
    if (m_backgroundLoad) {
        // Issued only when the request queue accepts the index for sending now. `first` is passed
        // on to the queue unchanged.
        if (m_requests.add(index, first))
            issue(index);
        return;
    }
    auto delegate = m_delegate.lock();
    // Without background loading, the delegate draws on the calling thread and the result is
    // stored at once.
    if (delegate)
        store(index, delegate->slidingPickerGetThumbForItemAtIndex(*this, index, item->cropping()));
}

// The crop step and the loaded-range test are taken here, on the main thread; only the owner's drawing runs on
// the background queue.
void UISlidingPicker::issue(int index)
{
    auto delegate = m_delegate.lock();
    // The block holds the delegate strongly. When the index is no longer wanted it still reports
    // back with an empty image, so the request is answered and the queue moves on.
    bool wanted = delegate && m_loadedRange.contains(index) && index < int(m_items.size());
    int cropping = wanted ? m_items[size_t(index)]->cropping() : 0;
    std::weak_ptr<UISlidingPicker> weak = shared_from_this();
    dispatch::globalQueue(dispatch::Priority::Background).async([weak, delegate, wanted, index, cropping] {
        Image image;
        auto self = weak.lock();
        if (!self)
            return;
        if (wanted)
            image = delegate->slidingPickerGetThumbForItemAtIndex(*self, index, cropping);
        self->gotImage(image, index);
    });
}

void UISlidingPicker::store(int index, const Image& image)
{
    // Results for indexes that left the loaded range while being drawn are dropped.
    if (!m_loadedRange.contains(index) || index >= int(m_items.size()))
        return;
    m_items[size_t(index)]->setImage(image);
    m_pickerView->setImage(image, index);
}

void UISlidingPicker::gotImage(Image image, int index)
{
    std::weak_ptr<UISlidingPicker> weak = weak_from_this();
    // Stored on the main thread. A picker already gone ignores the result. After storing, the next
    // queued requests are sent for as long as the queue gives one.
    dispatch::mainQueue().async([weak, image = std::move(image), index] {
        auto self = weak.lock();
        if (!self)
            return;
        self->store(index, image);
        self->m_requests.answered(index);
        self->checkAndShowSpinner();
        while (auto next = self->m_requests.next())
            self->issue(*next);
    });
}

void UISlidingPicker::setImage(Image image, size_t index)
{
    // Checked against the item count taken at the last `reloadItemsData`.
    if (int(index) < m_itemCount)
        store(int(index), image);
}

void UISlidingPicker::checkAndShowSpinner()
{
    // The spinner shows while no visible cell has a thumbnail, and changes only when that state
    // flips.
    bool loaded = m_pickerView->numberOfVisibleCellsLoaded() > 0;
    if (!loaded && m_spinner->isHidden()) {
        m_spinner->setHidden(false);
        m_spinner->startAnimating();
    } else if (loaded && !m_spinner->isHidden()) {
        m_spinner->setHidden(true);
        m_spinner->stopAnimating();
    }
}

// Cells and selection

void UISlidingPicker::pickerViewCellAddedForIndex(UISlidingPickerView& strip, int index)
{
    auto* cell = strip.getCellAtIndex(index);
    if (!cell || index >= int(m_items.size()))
        return;
    // A cell that comes on screen gets the cached thumbnail at once, without a new request.
    if (auto& item = m_items[size_t(index)]; item->image())
        cell->imageView().setImage(item->image());
    if (auto delegate = m_delegate.lock())
        delegate->slidingPickerAddedCell(*this, *cell, index);
}

Rect UISlidingPicker::getControlRectForCellRect(const Rect& cellRect, const Image& image, bool alignLeft) const
{
    return UIPickerViewCell::controlRectForCellRect(cellRect, image, alignLeft, 0);
}

void UISlidingPicker::pickerViewWillUpdateCell(UISlidingPickerView&, UIPickerViewCell& cell, int index)
{
    if (index < 0 || index >= int(m_items.size()))
        return;
    Rect r{{0, 0}, cell.frame().size};
    // A badge picture is asked for by the item's rank in the selection. Example: with selection
    // {7, 3}, cell 3 asks for rank 1. When the delegate gives no picture, the badge is left as it
    // was.
    auto place = std::find(m_selectedIndexes.begin(), m_selectedIndexes.end(), index);
    bool selected = place != m_selectedIndexes.end();
    ImageView& badge = cell.selectionImageView();
    if (!selected) {
        badge.setImage({});
        badge.setHidden(true);
    } else if (auto delegate = m_delegate.lock()) {
        auto picture = delegate->slidingPickerImageForSelectingItemAtSelectionIndex(
            *this, unsigned(place - m_selectedIndexes.begin()));
        if (picture) {
            badge.setImage(*picture);
            badge.setFrame(getControlRectForCellRect(r, *picture, false));
            badge.setHidden(false);
        }
    }
    // Only videos get a play picture, and never the cell whose video is playing inline.
    if (!m_items[size_t(index)]->isVideo() || &cell == m_video->playingCell())
        return;
    Image play = UIImageExt::sizedImageNamed("play.png", pad());
    cell.playImageView().setImage(play);
    // An unselected video shows the play picture at the bottom-left. A selected one mirrors the
    // badge across the cell: with width 100 and the badge at x 60, width 38, the play picture goes
    // to x 2.
    if (!selected) {
        cell.playImageView().setFrame(getControlRectForCellRect(r, play, true));
    } else {
        Rect b = badge.frame();
        cell.playImageView().setFrame({r.width() - b.width() - b.x(), b.y(), b.width(), b.height()});
    }
    cell.playImageView().setHidden(false);
}

void UISlidingPicker::hideCropButtons()
{
    m_upButton->setHidden(true);
    m_downButton->setHidden(true);
}

void UISlidingPicker::setItemSelected(bool select, int index)
{
    // The crop buttons hide on every click, so they only ever show under the item just selected.
    hideCropButtons();
    if (index < 0 || index >= int(m_items.size()))
        return;
    auto place = std::find(m_selectedIndexes.begin(), m_selectedIndexes.end(), index);
    auto delegate = m_delegate.lock();
    if (select && place == m_selectedIndexes.end()) {
        // Selecting appends at the next rank, and only when the delegate allows that rank; a
        // refused or repeated select changes nothing.
        if (delegate
            && delegate->slidingPickerCanSelectItemAtSelectionIndex(*this, unsigned(m_selectedIndexes.size()))) {
            m_selectedIndexes.push_back(index);
            m_pickerView->updateCellAtIndex(index);
            float aspect = m_items[size_t(index)]->aspectRatio();
            if (aspect <= 0)
                aspect = delegate->slidingPickerGetAspectRatioForItemAtIndex(*this, index).value_or(0);
            // Only items wider than `cropAspect` and with a cell on screen get crop buttons, and
            // only those become the target of `recrop`.
            if (aspect > cropAspect)
                if (auto* cell = m_pickerView->getCellAtIndex(index)) {
                    m_lastSelectedIndex = index;
                    Rect strip = m_pickerView->frame(), frame = cell->frame();
                    // The cell's centre in holder coordinates, less the strip's scroll position.
                    // The buttons go 1.3 strip heights below the strip's top and 0.4 cell widths
                    // either side of that centre.
                    double cx = strip.x() + frame.x() + frame.width() / 2 - m_pickerView->position();
                    double cy = strip.y() + strip.height() * 1.3;
                    m_upButton->setCenter({cx - frame.width() * 0.4, cy});
                    m_downButton->setCenter({cx + frame.width() * 0.4, cy});
                    m_upButton->setHidden(false);
                    m_downButton->setHidden(false);
                }
            selectionChanged();
        }
    } else if (!select && place != m_selectedIndexes.end()) {
        // Copied before erasing: every later item drops one rank, so its badge must be redrawn.
        std::vector<int> moved(place + 1, m_selectedIndexes.end());
        m_selectedIndexes.erase(place);
        m_pickerView->updateCellAtIndex(index);
        for (int follower : moved)
            m_pickerView->updateCellAtIndex(follower);
        selectionChanged();
    }
    if (delegate)
        delegate->slidingPickerClickedItemAtIndex(*this, index);
}

void UISlidingPicker::selectionChanged()
{
    if (auto delegate = m_delegate.lock()) {
        pickeritems::Totals totals = pickeritems::totalsOf(getSelectedItems());
        delegate->slidingPickerSelectionDataUpdated(*this, totals.duration, totals.photos, totals.videos);
    }
}

void UISlidingPicker::pickerViewDidSelectItemAtIndex(UISlidingPickerView&, int index) { setItemSelected(true, index); }

void UISlidingPicker::pickerViewDidToggleSelectingItemAtIndex(UISlidingPickerView&, int index)
{
    bool selected = std::find(m_selectedIndexes.begin(), m_selectedIndexes.end(), index) != m_selectedIndexes.end();
    setItemSelected(!selected, index);
}

void UISlidingPicker::showFrameViewItemAtIndex(int index)
{
    auto item = index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)] : nullptr;
    // An unknown index is passed on as -1.
    m_pickerView->showFrameViewItemAtIndex(item ? index : -1);
}

void UISlidingPicker::recrop(int step)
{
    // Acts on the last wide item selected, which may since have been deselected. Its thumbnail is
    // asked for again as a first request.
    if (pickeritems::recrop(m_items, m_lastSelectedIndex, step))
        getImageForIndex(m_lastSelectedIndex, true);
}

void UISlidingPicker::setUpperCrop() { recrop(1); }
void UISlidingPicker::setLowerCrop() { recrop(-1); }

// Inline video

void UISlidingPicker::pickerViewDidActionItemAtIndex(UISlidingPickerView& strip, int index)
{
    auto* found = strip.getCellAtIndex(index);
    // The cell may be off screen (null), and an unknown index passes an empty URL.
    auto cell = found ? std::static_pointer_cast<UIPickerViewCell>(found->shared_from_this()) : nullptr;
    const bool known = index >= 0 && index < int(m_items.size());
    m_video->toggle(cell, known ? m_items[size_t(index)]->url() : std::string());
}
