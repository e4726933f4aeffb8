/*
 * Runs a full-screen grid picker. It builds a black holder with the grid, a spinner, a "No items"
 * label, crop buttons and a bar with close and thumb-size buttons, and shows and hides that holder
 * with slide, fade or no animation. It keeps the groups, the flat item list built from them and
 * the selection in the order it was made. The grid asks it for sections, rows and titles and
 * reports cells and taps; it maps each index path to a flat index and forwards the event to its
 * weakly held delegate. Thumbnails go through the loader member as cells appear, the grid scrolls
 * or a crop changes. The states Hidden, Showing, Shown and Hiding gate show and hide, and a
 * generation counter decides which animation ending may complete a showing.
 */
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIFullScreenPicker.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/services/Analytics.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/ViewAnimation.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerHolderAnimation.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIPickerItemList.h"
#include "src/Classes/MVLib/MVLibSources/Vendor/UIButtonExt.h"
#include "src/Classes/MVLib/MVLibSources/Vendor/UIImageExt.h"

#include <algorithm>

using namespace ui;

namespace {

// Gap around the grid: 20 points on a pad, 10 elsewhere.
double margin() { return Device::current().isPad() ? 20 : 10; }

}

std::shared_ptr<UIFullScreenPicker> UIFullScreenPicker::create(int64_t orientation)
{
    // A thumbnail's request owns the picker (and its delegate) on a global queue while it runs: whichever lets go last,
    // the picker and its views are torn down on the main thread.
    auto picker = dispatch::destroyedOnMainThread(new UIFullScreenPicker(orientation));
    // build runs only once the shared pointer exists, because it calls shared_from_this to make
    // the grid's delegate and the buttons' weak handles, which cannot work from inside the
    // constructor.
    picker->build();
    return picker;
}

UIFullScreenPicker::UIFullScreenPicker(int64_t orientation) : m_orientation(orientation) {}

// Takes the holder out of whatever view it was shown in, so the picker's views leave the screen
// with it.
UIFullScreenPicker::~UIFullScreenPicker()
{
    if (m_holderView)
        m_holderView->removeFromSuperview();
}

void UIFullScreenPicker::build()
{
    const double m = margin();
    const bool pad = Device::current().isPad();
    m_showRect = {0, 0, 100, 100};
    // Views start at a 100 x 100 placeholder and showing sets the real frames. The holder is wider
    // than the grid by grow and taller by m on each side: with m = 10, grow = (100 + 20) / 2 = 60,
    // so the holder rect is (-60, -10, 220, 120) and the grid sits at (60, 10) inside it.
    double grow = (100 + 2 * m) / 2;
    m_holderShowRect = {-grow, -m, 100 + 2 * grow, 100 + 2 * m};
    const uint32_t fill = Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight;
    const uint32_t floating = Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleRightMargin
        | Autoresizing::FlexibleTopMargin | Autoresizing::FlexibleBottomMargin;

    m_holderView = std::make_shared<UIElementsHolderView>(Rect{{0, 0}, m_holderShowRect.size});
    m_holderView->setAutoresizingMask(fill);
    m_holderView->setBackgroundColor(Color::black());
    m_holderView->setClipsToBounds(true);
    m_holderView->setAccessibilityIdentifier("fullPicker");

    m_pickerView = pickerViewClass({grow, m, 100, 100}, m_orientation);
    m_pickerView->setAutoresizingMask(fill);
    m_pickerView->setBackgroundColor(Color::black());
    // The grid's delegate is this picker itself, which answers the section, row and cell questions
    // below.
    m_pickerView->setDelegate(std::static_pointer_cast<UIFullScreenPickerViewDelegate>(shared_from_this()));
    m_pickerView->setCellSize({100, 100});
    m_pickerView->setCellSpacing({0, 0});
    m_holderView->addSubview(m_pickerView);

    // The play sign fades while the movie plays, and stays away while the cell shows its action menu.
    m_video = PickerInlineVideo::create([](UIPickerViewCell& cell, bool shown) {
        if (!shown || !cell.showActionMenu())
            cell.playImageView().setAlpha(shown ? 1 : 0);
    });

    // Spinner and label are centred on the holder's bounds as they are now; their flexible margins
    // keep them centred when the holder is resized.
    Rect holder = m_holderView->bounds();
    double spinnerSide = pad ? 32 : 26;
    m_spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    m_spinner->setFrame({holder.midX() - spinnerSide / 2, holder.midY() - spinnerSide / 2, spinnerSide, spinnerSide});
    m_spinner->setAutoresizingMask(floating);
    // With hidesWhenStopped off, stopping does not hide the spinner; only its hidden flag does,
    // and it starts hidden.
    m_spinner->setHidesWhenStopped(false);
    m_spinner->setHidden(true);
    m_holderView->addSubview(m_spinner);

    m_noItemsLabel = std::make_shared<Label>(Rect{0, holder.midY() - 15, holder.width(), 30});
    m_noItemsLabel->setAutoresizingMask(floating);
    m_noItemsLabel->setTextAlignment(TextAlignment::Center);
    m_noItemsLabel->setTextColor(Color::black());
    m_noItemsLabel->setFont(Font::named("TradeGothicLTCom-BdCn20", 20));
    m_noItemsLabel->setText("No items");
    m_noItemsLabel->setBackgroundColor(Color::clear());
    m_noItemsLabel->setHidden(true);
    m_holderView->addSubview(m_noItemsLabel);

    // Each button holds only a weak handle, so a button never keeps the picker alive, and a tap
    // that arrives after the picker is gone does nothing. The helper captures by reference only
    // locals that live while build runs.
    std::weak_ptr<UIFullScreenPicker> weak = shared_from_this();
    auto button = [&](Rect frame, const char* identifier, void (UIFullScreenPicker::*action)()) {
        auto made = Button::create(ButtonType::Custom, frame);
        made->setAccessibilityIdentifier(identifier);
        made->addAction(ControlEvent::TouchUpInside, [weak, action](Control&) {
            if (auto self = weak.lock())
                ((*self).*action)();
        });
        return made;
    };
    // A missing play.png gives a null image, which is used as it is; a real image is turned left
    // for the up button and right for the down button.
    Image play = UIImageExt::sizedImageNamed("play.png", pad);
    m_upButton = button({100, 0, 44, 44}, "pickerCropUp", &UIFullScreenPicker::setUpperCrop);
    m_upButton->setImage(play ? play.withOrientation(ImageOrientation::Left) : play, ControlState::Normal);
    m_upButton->setHidden(true);
    m_downButton = button({100, 44, 44, 44}, "pickerCropDown", &UIFullScreenPicker::setLowerCrop);
    m_downButton->setImage(play ? play.withOrientation(ImageOrientation::Right) : play, ControlState::Normal);
    m_downButton->setHidden(true);
    m_holderView->addSubview(m_upButton);
    m_holderView->addSubview(m_downButton);

    m_toolbar = std::make_shared<NavigationBar>(Rect{0, 0, holder.width(), NavigationBar::height});
    m_toolbar->setBarStyle(BarStyle::Black);
    m_toolbar->setTranslucent(true);
    m_toolbar->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleBottomMargin);
    m_holderView->addSubview(m_toolbar);
    const uint32_t vertical = Autoresizing::FlexibleTopMargin | Autoresizing::FlexibleBottomMargin;
    m_closeButton = button({0, 0, 44, 44}, "pickerClose", &UIFullScreenPicker::closePicker);
    m_closeButton->setAutoresizingMask(vertical | Autoresizing::FlexibleRightMargin);
    m_closeButton->setImage(UIImageExt::imageNamedNC("Back.png"), ControlState::Normal);
    m_secondaryActionButton =
        button({holder.width() - 44, 0, 44, 44}, "pickerThumbSize", &UIFullScreenPicker::toggleThumbSize);
    m_secondaryActionButton->setAutoresizingMask(vertical | Autoresizing::FlexibleLeftMargin);
    m_toolbar->addSubview(m_closeButton);
    m_toolbar->addSubview(m_secondaryActionButton);
    // Sets the bar button's image from the current selecting mode and thumb size.
    updateSecondaryActionButton();
}

std::shared_ptr<UIFullScreenPickerView> UIFullScreenPicker::pickerViewClass(const Rect& frame,
                                                                            int64_t orientation) const
{
    return UIFullScreenPickerView::create(frame, orientation);
}

// Showing and hiding

void UIFullScreenPicker::showInView(View& view, int animationType)
{
    // An empty rect makes the picker fill the view's bounds and keeps the bar visible.
    showWithRectNoClose({}, view, animationType, Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
}

void UIFullScreenPicker::showWithRectNoClose(const Rect& rect, View& view, int animationType, uint32_t autoresizing)
{
    // Only a hidden picker can be shown; a second call while showing or shown is ignored. Type 0
    // appears at once, type 1 slides and starts opaque, type 2 fades in from alpha 0.
    if (m_animationState != AnimationState::Hidden)
        return;
    m_animationState = AnimationState::Showing;
    m_animationType = animationType;
    Rect shown = rect;
    // A real rect puts the picker in part of the view, so the bar with its close and thumb-size
    // buttons is hidden.
    if (rect == Rect{})
        shown = view.bounds();
    else
        m_toolbar->setHidden(true);
    m_holderView->setAutoresizingMask(autoresizing);
    switch (animationType) {
    case 1: m_holderView->setAlpha(1); break;
    case 0:
    case 2: m_holderView->setAlpha(0); break;
    default: return;
    }
    // Both rects become the shown rect. The grid fills the holder from its origin and the corners
    // stay square.
    m_showRect = m_holderShowRect = shown;
    m_holderView->setFrame(shown);
    view.addSubview(m_holderView);
    m_pickerView->setFrame({{0, 0}, shown.size});
    m_holderView->layer().setCornerRadius(0);
    // Reloads from the grid's beginning or end without recording the scroll position, and tells
    // the delegate before any animation starts.
    reloadDataNoPosKeep();
    if (auto delegate = m_delegate.lock())
        delegate->fullPickerWillShow(*this);

    // showEnd is made before the animation starts so that its generation marks this showing. For
    // type 0 it runs at once, so the state is Shown when this method returns.
    std::function<void(bool)> shownNow = showEnd();
    auto holder = m_holderView;
    Rect target = m_holderShowRect;
    if (animationType == 1)
        animate(
            slideDuration, [holder, target] { holder->setFrame(target); }, shownNow);
    else if (animationType == 2)
        animate(
            fadeDuration, [holder] { holder->setAlpha(1); }, shownNow);
    else {
        m_holderView->setAlpha(1);
        shownNow(true);
    }
}

// Each call raises the generation, so only the newest ending can move the state to Shown, and only
// while the state is still Showing; any other ending leaves the state alone. The weak handle keeps
// a pending animation from holding the picker alive.
std::function<void(bool)> UIFullScreenPicker::showEnd()
{
    uint64_t generation = ++m_showGeneration;
    std::weak_ptr<UIFullScreenPicker> weak = shared_from_this();
    return [weak, generation](bool) {
        auto self = weak.lock();
        // A hide that came first wins: this end belongs to a showing that is over.
        if (self && self->m_showGeneration == generation && self->m_animationState == AnimationState::Showing)
            self->m_animationState = AnimationState::Shown;
    };
}

// Shows the picker as a rounded pill inside rect. Unlike showWithRectNoClose it always hides the
// bar, and only types 1 and 2 go on to lay out the pill.
void UIFullScreenPicker::showWithRect(const Rect& rect, View& view, int animationType, uint32_t autoresizing)
{
    if (m_animationState != AnimationState::Hidden)
        return;
    m_animationState = AnimationState::Showing;
    m_animationType = animationType;
    m_toolbar->setHidden(true);
    if (animationType != 1 && animationType != 2)
        return;
    m_holderView->setAutoresizingMask(autoresizing);
    m_showRect = rect;
    const double m = margin();
    // grow goes to the holder and grid frame helpers. A slide uses half the rect's height and no
    // vertical part; a fade uses (height + 2m) / 2 and m. A rect 60 high with m = 10 gives (40,
    // 10).
    const Size grow = animationType == 1 ? Size{rect.height() / 2, 0} : Size{(rect.height() + 2 * m) / 2, m};
    m_holderShowRect = pickerRoundedHolderFrame(rect, grow);
    m_holderView->setFrame(m_holderShowRect);
    view.addSubview(m_holderView);
    m_pickerView->setFrame(pickerRoundedGridFrame(rect, grow));
    const Size holder = m_holderShowRect.size;
    // A corner radius of half the holder's height rounds its short ends fully.
    m_holderView->layer().setCornerRadius(holder.height / 2);
    reloadDataNoPosKeep();
    if (auto delegate = m_delegate.lock())
        delegate->fullPickerWillShow(*this);

    // With the bar gone, the close button sits at the pill's right end.
    m_holderView->addSubview(m_closeButton);
    m_closeButton->setImage(UIImageExt::sizedImageNamed("mv_lib.png", Device::current().isPad()), ControlState::Normal);
    // The close button is centred halfway down and 0.3 of the height in from the right edge: a 200
    // x 80 holder puts its centre at (176, 40).
    m_closeButton->setCenter({holder.width - 0.3 * holder.height, holder.height / 2});
    m_closeButton->setAutoresizingMask(Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleTopMargin
                                       | Autoresizing::FlexibleBottomMargin);
    // The pill animation also ends through showEnd, so the same generation rule applies.
    animatePickerHolderIn(m_holderView, animationType, m_holderShowRect, showEnd());
}

void UIFullScreenPicker::hide(bool animated)
{
    // Only a fully shown picker hides; calls made while it is showing or hiding are ignored.
    // Waiting thumbnail requests are dropped first, and requests already sent stay outstanding.
    if (m_animationState != AnimationState::Shown)
        return;
    m_loader.clearWaiting();
    stopPlaying();
    // A hide without animation, or of a picker shown with type 0, finishes at once; an animated
    // hide of a type-0 picker only sets alpha 0 before the holder is removed.
    if (!animated || m_animationType == 0) {
        if (animated)
            m_holderView->setAlpha(0);
        hideCompleted();
        return;
    }
    // Hiding marks the state so that the completion finishes the hide only if nothing has changed
    // the state in the meantime.
    m_animationState = AnimationState::Hiding;
    std::weak_ptr<UIFullScreenPicker> weak = shared_from_this();
    auto done = [weak](bool) {
        if (auto self = weak.lock(); self && self->m_animationState == AnimationState::Hiding)
            self->hideCompleted();
    };
    animatePickerHolderOut(m_holderView, m_animationType, done);
}

void UIFullScreenPicker::hideCompleted()
{
    // Images and the holder go first, then the selection, and only then does the state become
    // Hidden. The delegate's did-hide therefore sees an empty selection and may show the picker
    // again.
    clearImages();
    m_holderView->removeFromSuperview();
    deselectAllItems();
    m_animationState = AnimationState::Hidden;
    if (auto delegate = m_delegate.lock())
        delegate->fullPickerDidHide(*this);
}

// Items

void UIFullScreenPicker::setGroupedItems(std::vector<std::shared_ptr<UIPickerItem>> groups,
                                         std::vector<int> selectedIndexes)
{
    m_items.clear();
    // The groups are flattened in order into m_items, so a row's flat index is the count of
    // subitems in all earlier groups plus the row: with groups of 3 and 4, section 1 row 2 is
    // index 5. The selection indexes refer to this flat list and are not checked against it.
    m_groupedItems = std::move(groups);
    m_selectedIndexes = std::move(selectedIndexes);
    for (const auto& group : m_groupedItems)
        m_items.insert(m_items.end(), group->subitems().begin(), group->subitems().end());
    reloadData();
}

void UIFullScreenPicker::setItemsData(const plist::Dict& data)
{
    // Replaces the flat list and the selection from the plist but empties the groups and does not
    // reload. The grid takes its section count from the groups, which are now empty.
    pickeritems::List list = pickeritems::read(data, pickeritems::applicationFolders());
    m_groupedItems.clear();
    m_items = std::move(list.items);
    m_selectedIndexes = std::move(list.selection);
}

plist::Dict UIFullScreenPicker::getSelectedItemsData() const { return pickeritems::write(getSelectedItems()); }

std::shared_ptr<UIPickerItem> UIFullScreenPicker::itemAtIndex(size_t index) const
{
    // Out-of-range indexes give null, including negative ints that were cast to size_t.
    return index < m_items.size() ? m_items[index] : nullptr;
}

std::shared_ptr<UIPickerItem> UIFullScreenPicker::getPickerItemAtIndexPath(std::optional<IndexPath> indexPath)
{
    // Null for an absent path, a section outside the groups, or a row that is negative or past the
    // group's end.
    if (!indexPath || indexPath->section < 0 || indexPath->section >= int(m_groupedItems.size()) || indexPath->row < 0)
        return nullptr;
    const auto& subitems = m_groupedItems[size_t(indexPath->section)]->subitems();
    return indexPath->row < int(subitems.size()) ? subitems[size_t(indexPath->row)] : nullptr;
}

int UIFullScreenPicker::getPickerItemIndex(const UIPickerItem& item) const
{
    // Matches by object identity, not by value, and finds the first position of that object in
    // m_items; -1 when it is absent.
    auto found =
        std::find_if(m_items.begin(), m_items.end(), [&](auto& candidate) { return candidate.get() == &item; });
    return found == m_items.end() ? -1 : int(found - m_items.begin());
}

int UIFullScreenPicker::flatIndex(std::optional<IndexPath> indexPath) const
{
    // Maps a path to the item, then the item to its position in m_items. Both steps are linear,
    // and a failure in either gives -1.
    auto item = const_cast<UIFullScreenPicker*>(this)->getPickerItemAtIndexPath(indexPath);
    return item ? getPickerItemIndex(*item) : -1;
}

void UIFullScreenPicker::reloadData()
{
    m_loader.rememberPosition(m_pickerView->position());
    reloadDataNoPosKeep();
}

void UIFullScreenPicker::reloadDataNoPosKeep()
{
    // A non-zero initial position starts the grid from its end and zero starts it from its
    // beginning; the loader then forgets all thumbnails and requests and asks again.
    if (m_initialPosition != 0)
        m_pickerView->reloadDataFromEnding();
    else
        m_pickerView->reloadDataFromBeginning();
    m_loader.reloadItemsData();
}

// Selection

void UIFullScreenPicker::refreshCellOfItem(int index)
{
    auto item = itemAtIndex(size_t(index));
    if (item && item->indexPath())
        m_pickerView->updateCellAtIndexPath(*item->indexPath());
}

void UIFullScreenPicker::setItemSelectedSilenced(bool select, int index)
{
    // Adds or removes one index in the ordered selection, with no analytics and no click callback.
    // Adding needs a delegate that allows the next selection slot, which is the current count;
    // with no delegate nothing can be selected. Selecting an item twice, or deselecting an
    // unselected one, does nothing.
    auto found = std::find(m_selectedIndexes.begin(), m_selectedIndexes.end(), index);
    if (found == m_selectedIndexes.end() && select) {
        auto delegate = m_delegate.lock();
        if (!delegate || !delegate->fullPickerCanSelectItemAtSelectionIndex(*this, unsigned(m_selectedIndexes.size())))
            return;
        m_selectedIndexes.push_back(index);
        refreshCellOfItem(index);
        selectionChanged();
    } else if (found != m_selectedIndexes.end() && !select) {
        // The tail is copied before the erase, because the erase invalidates found. The copy
        // starts with the removed index, so its cell is refreshed along with every later one, each
        // of which moves up one place in selection order.
        std::vector<int> moved(found, m_selectedIndexes.end());
        m_selectedIndexes.erase(found);
        for (int affected : moved)
            refreshCellOfItem(affected);
        selectionChanged();
    }
}

void UIFullScreenPicker::setItemSelected(bool select, int index)
{
    // Logs the event and tells the delegate about the click even when nothing changed, such as a
    // select the delegate refused.
    Analytics::shared().logEvent(select ? "select_photo" : "deselect_photo");
    setItemSelectedSilenced(select, index);
    if (auto delegate = m_delegate.lock())
        delegate->fullPickerClickedItemAtIndex(*this, unsigned(index));
}

void UIFullScreenPicker::toggleItemSelectionAtIndex(int index)
{
    setItemSelected(!itemIsSelectedAtIndex(size_t(index)), index);
}

void UIFullScreenPicker::toggleItemSelectionSilencedAtIndex(int index)
{
    setItemSelectedSilenced(!itemIsSelectedAtIndex(size_t(index)), index);
}

void UIFullScreenPicker::selectionChanged()
{
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    // The totals cover only the selected indexes that are still inside m_items.
    pickeritems::Totals totals = pickeritems::totalsOf(getSelectedItems());
    delegate->fullPickerSelectionDataUpdated(*this, totals.duration, totals.photos, totals.videos);
}

void UIFullScreenPicker::selectAllItems()
{
    // Selects every item in order without asking the delegate and without calling
    // selectionChanged.
    m_selectedIndexes.clear();
    for (int i = 0; i < int(m_items.size()); ++i) {
        m_selectedIndexes.push_back(i);
        refreshCellOfItem(i);
    }
}

void UIFullScreenPicker::deselectAllItems()
{
    // The list is moved out and cleared before any refresh, so a refresh that reads the selection
    // finds it already empty.
    auto former = std::move(m_selectedIndexes);
    m_selectedIndexes.clear();
    for (int index : former)
        refreshCellOfItem(index);
}

std::vector<std::shared_ptr<UIPickerItem>> UIFullScreenPicker::getSelectedItems() const
{
    std::vector<std::shared_ptr<UIPickerItem>> selected;
    // Skips indexes past the end of m_items, so the result can be shorter than the selection.
    for (int index : m_selectedIndexes)
        if (auto item = itemAtIndex(size_t(index)))
            selected.push_back(item);
    return selected;
}

bool UIFullScreenPicker::itemIsSelectedAtIndex(size_t index) const
{
    return std::find(m_selectedIndexes.begin(), m_selectedIndexes.end(), int(index)) != m_selectedIndexes.end();
}

size_t UIFullScreenPicker::selectionIndexOfCellAtIndex(size_t index) const
{
    // Gives the item's place in selection order: with the selection [4, 1, 7], index 7 gives 2 and
    // index 1 gives 1. An unselected index, or notFound passed in, gives notFound.
    if (index == notFound)
        return notFound;
    auto found = std::find(m_selectedIndexes.begin(), m_selectedIndexes.end(), int(index));
    return found == m_selectedIndexes.end() ? notFound : size_t(found - m_selectedIndexes.begin());
}

void UIFullScreenPicker::setSelecting(bool selecting)
{
    // Only a real change goes on: entering or leaving selecting mode clears the selection and
    // refreshes the bar button.
    if (selecting == m_selecting)
        return;
    m_selecting = selecting;
    updateSelectingMode();
}

void UIFullScreenPicker::updateSelectingMode()
{
    deselectAllItems();
    updateSecondaryActionButton();
    if (m_hidesRemoveButtonsInSelectingMode)
        m_pickerView->setVisibleCellsRemoveButtonsHidden(m_selecting);
}

void UIFullScreenPicker::showFrameViewItemAtIndex(int index)
{
    auto item = index >= 0 ? itemAtIndex(size_t(index)) : nullptr;
    if (!item)
        return;
    // The selecting flag is raised only around these steps and then set straight to false, even if
    // it was true before. This bypasses setSelecting, so the bar button and the remove buttons are
    // not switched. The item becomes the only selection when the delegate allows it.
    m_selecting = true;
    deselectAllItems();
    setItemSelectedSilenced(true, index);
    m_pickerView->showFrameViewItemAtIndexPath(item->indexPath());
    m_selecting = false;
}

void UIFullScreenPicker::clearFrameView() { m_pickerView->showFrameViewItemAtIndexPath(std::nullopt); }

// Remove buttons

void UIFullScreenPicker::updateCloseButtonForCell(UIPickerViewCell& cell, int index)
{
    auto delegate = m_delegate.lock();
    // The delegate's answer decides when it gives one; otherwise m_allowRemove decides.
    std::optional<bool> answer =
        delegate ? delegate->fullPickerCanRemoveItemAtIndex(*this, unsigned(index)) : std::nullopt;
    bool allowed = answer.value_or(m_allowRemove);
    // Selecting mode hides the button when m_hidesRemoveButtonsInSelectingMode is set. When that
    // flag is off and m_showRemoveButtonsOnlyForSelected is on, only selected items show it.
    bool shown = allowed && (!m_selecting || !m_hidesRemoveButtonsInSelectingMode);
    if (!m_hidesRemoveButtonsInSelectingMode && m_showRemoveButtonsOnlyForSelected)
        shown = shown && itemIsSelectedAtIndex(size_t(index));
    // The delete image is asked for only while the cell has none, so a reused cell keeps its first
    // image.
    if (cell.closeImageView().image().isNull() && delegate)
        cell.closeImageView().setImage(
            delegate->fullPickerImageForDeletingItemAtIndex(*this, unsigned(index)).value_or(Image()));
    cell.closeImageView().setHidden(!shown);
}

// Toolbar

void UIFullScreenPicker::closePicker()
{
    auto delegate = m_delegate.lock();
    // Only an answer equal to false keeps the picker open; with no delegate it hides with
    // animation.
    if (delegate && delegate->fullPickerCloseClicked(*this) == false)
        return;
    hide(true);
}

void UIFullScreenPicker::toggleThumbSize()
{
    // The delegate performs the action, and the button's image is then rebuilt from the current
    // state.
    if (auto delegate = m_delegate.lock())
        delegate->fullPickerSecondaryAction(*this);
    updateSecondaryActionButton();
}

void UIFullScreenPicker::updateSecondaryActionButton()
{
    // In selecting mode the button shows the edit image; otherwise sizes 0 and 1 pick the tiny and
    // medium images, and any other size picks the big one.
    const char* name = m_selecting ? "sel_edit_pr.png"
        : thumbSize() == 0         ? "Tiny-Thumbs.png"
        : thumbSize() == 1         ? "Med-Thumbs.png"
                                   : "Big-Thumbs.png";
    UIButtonExt::setImageExt(*m_secondaryActionButton, UIImageExt::imageNamedNC(name), UIButtonExt::AllStates);
}

void UIFullScreenPicker::setThumbSize(int size)
{
    m_pickerView->setThumbSize(size);
    // Bigger thumbnails preload fewer items: size 0 preloads 20, size 1 preloads 5, size 2
    // preloads 2. Other sizes reach the grid but leave the preload count unchanged.
    if (size >= 0 && size <= 2)
        m_loader.setPreloadCount(std::array{20, 5, 2}[size_t(size)]);
}

void UIFullScreenPicker::recrop(int step)
{
    // When the last selected item's crop changes, its thumbnail is asked for ahead of other
    // requests.
    if (pickeritems::recrop(m_items, m_lastSelectedIndex, step))
        m_loader.getImageForIndex(m_lastSelectedIndex, true);
}

Rect UIFullScreenPicker::getControlRectForCellRect(const Rect& cellRect, const Image& image, bool alignLeft) const
{
    return UIPickerViewCell::controlRectForCellRect(cellRect, image, alignLeft, m_pickerView->titleHeight());
}

// Up moves the crop by +1 and down by -1.
void UIFullScreenPicker::setUpperCrop() { recrop(1); }
void UIFullScreenPicker::setLowerCrop() { recrop(-1); }

// Inline video

void UIFullScreenPicker::pickerViewDidActionItemAtIndexPath(UIFullScreenPickerView&, IndexPath indexPath)
{
    // The inline video gets the first chance: when toggle takes the item's URL, the delegate hears
    // nothing. The cell is null when the grid has no cell for the path.
    int index = flatIndex(indexPath);
    if (index < 0)
        return;
    auto* found = m_pickerView->getCellAtIndexPath(indexPath);
    std::shared_ptr<UIPickerViewCell> cell =
        found ? std::static_pointer_cast<UIPickerViewCell>(found->shared_from_this()) : nullptr;
    if (m_video->toggle(cell, m_items[size_t(index)]->url()))
        return;
    if (auto delegate = m_delegate.lock())
        delegate->fullPickerDidActionItemAtIndex(*this, unsigned(index));
}

// The grid's questions and events

int UIFullScreenPicker::numberOfSectionsInPicker(UIFullScreenPickerView&) { return int(m_groupedItems.size()); }

int UIFullScreenPicker::pickerViewItemsCountInSection(UIFullScreenPickerView&, unsigned section)
{
    // A section outside the groups has zero rows and, below, an empty title.
    return section < m_groupedItems.size() ? int(m_groupedItems[section]->subitems().size()) : 0;
}

std::string UIFullScreenPicker::pickerViewSectionTitle(UIFullScreenPickerView&, unsigned section)
{
    return section < m_groupedItems.size() ? m_groupedItems[section]->name() : std::string();
}

void UIFullScreenPicker::pickerViewAddedCell(UIFullScreenPickerView&, UIPickerViewCell& cell, IndexPath indexPath)
{
    // A new cell gets its remove button and its mode, then its thumbnail is asked for at normal
    // priority, and then the delegate is told.
    int index = flatIndex(indexPath);
    if (index < 0)
        return;
    updateCloseButtonForCell(cell, index);
    cell.setSelecting(m_selecting);
    m_loader.getImageForIndex(index, false);
    if (auto delegate = m_delegate.lock())
        delegate->fullPickerAddedCell(*this, cell, unsigned(index));
}

void UIFullScreenPicker::pickerViewRemovedCell(UIFullScreenPickerView&, UIPickerViewCell& cell, IndexPath indexPath)
{
    int index = flatIndex(indexPath);
    // The delegate is told only when the path still maps to an item.
    if (auto delegate = m_delegate.lock(); delegate && index >= 0)
        delegate->fullPickerRemovedCell(*this, cell, unsigned(index));
}

void UIFullScreenPicker::pickerViewDidSelectItemAtIndexPath(UIFullScreenPickerView& grid, IndexPath indexPath)
{
    // Events from any grid but its own are ignored. A tap here always selects and never deselects.
    if (int index = flatIndex(indexPath); &grid == m_pickerView.get() && index >= 0)
        setItemSelected(true, index);
}

void UIFullScreenPicker::pickerViewDidToggleSelectingItemAtIndexPath(UIFullScreenPickerView& grid, IndexPath indexPath)
{
    if (int index = flatIndex(indexPath); &grid == m_pickerView.get() && index >= 0)
        toggleItemSelectionAtIndex(index);
}

void UIFullScreenPicker::pickerViewDidModeItemAtIndexPath(UIFullScreenPickerView&, IndexPath indexPath)
{
    // Playback stops before the mode, remove and menu events are passed on.
    stopPlaying();
    if (int index = flatIndex(indexPath); index >= 0)
        if (auto delegate = m_delegate.lock())
            delegate->fullPickerDidModeItemAtIndex(*this, unsigned(index));
}

void UIFullScreenPicker::pickerViewDidRemoveItemAtIndexPath(UIFullScreenPickerView&, IndexPath indexPath)
{
    stopPlaying();
    if (int index = flatIndex(indexPath); index >= 0)
        if (auto delegate = m_delegate.lock())
            delegate->fullPickerDidRemoveItemAtIndex(*this, unsigned(index),
                                                     m_pickerView->getCellAtIndexPath(indexPath));
}

void UIFullScreenPicker::pickerViewShowMenuForItemAtIndexPath(UIFullScreenPickerView&, IndexPath indexPath)
{
    stopPlaying();
    if (int index = flatIndex(indexPath); index >= 0)
        if (auto delegate = m_delegate.lock())
            delegate->fullPickerShowMenuForItemAtIndex(*this, unsigned(index),
                                                       m_pickerView->getCellAtIndexPath(indexPath));
}

void UIFullScreenPicker::pickerViewWillUpdateCell(UIFullScreenPickerView& grid, UIPickerViewCell* cell,
                                                  IndexPath indexPath)
{
    int index = flatIndex(indexPath);
    // Refreshes the remove button and the selected state, and places the play sign for videos.
    if (!cell || &grid != m_pickerView.get() || index < 0)
        return;
    updateCloseButtonForCell(*cell, index);
    cell->setSelected(itemIsSelectedAtIndex(size_t(index)));
    // The cell that is playing inline keeps its play sign as the video left it.
    if (!m_items[size_t(index)]->isVideo() || cell == m_video->playingCell())
        return;
    const bool pad = Device::current().isPad();
    double side = pad ? 42 : 25, gap = pad ? 4 : 2;
    cell->playImageView().setImage(UIImageExt::sizedImageNamed("play.png", pad));
    // The play sign sits at the bottom left, above the title. On a phone it is 25 points with a
    // 2-point gap, so a cell 100 high with a title 20 high puts it at y = 100 - 25 - 2 - 20 = 53.
    // It is hidden at thumb size 0.
    cell->playImageView().setFrame({gap, cell->bounds().height() - side - gap - grid.titleHeight(), side, side});
    cell->playImageView().setHidden(grid.thumbSize() == 0);
}

void UIFullScreenPicker::pickerViewDidScroll(UIFullScreenPickerView&)
{
    // Any scroll stops inline playback. The loader then preloads around the new position, and the
    // position goes to the delegate.
    stopPlaying();
    float position = m_pickerView->position();
    m_loader.scrolled(position);
    if (auto delegate = m_delegate.lock())
        delegate->fullPickerDidScroll(*this, position);
}

void UIFullScreenPicker::setScrollPosition(float position) { m_pickerView->setScrollPosition(position); }
