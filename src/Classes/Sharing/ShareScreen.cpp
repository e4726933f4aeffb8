#include "src/Classes/Sharing/ShareScreen.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/app/NavigationController.h"
#include "src/Classes/AppDelegate/ProgressPopups.h"
#include "src/Classes/Controls/ScreenPopup.h"
#include "src/Classes/Review/ReviewImages.h"

#include <algorithm>

ShareScreen::Selection ShareScreen::selection() const
{
    Selection chosen;
    auto screen = review();
    if (!screen)
        return chosen;
    const std::vector<std::shared_ptr<FilterPhotoItem>> items = screen->populateSelection(nullptr);
    chosen.photos.assign(items.begin(), items.end());
    // Each record of the batch is found again by its address, whatever order the export puts the photos in.
    chosen.filter = [weak = m_screen, items](const PhotoItem& photo, Image picture, std::function<void(Image)> done) {
        auto screen = weak.lock();
        auto item = std::find_if(items.begin(), items.end(), [&](const auto& each) { return each.get() == &photo; });
        if (!screen || item == items.end()) {
            done(std::move(picture));
            return;
        }
        screen->applyFilter((*item)->filterItem(), std::move(picture),
                            [done](Image image, bool) { done(std::move(image)); });
    };
    return chosen;
}

void ShareScreen::setBarsHidden(bool hidden)
{
    auto screen = review();
    ui::NavigationController* navigation = screen ? screen->navigationController() : nullptr;
    if (!navigation)
        return;
    navigation->setToolbarHidden(hidden);
    navigation->setNavigationBarHidden(hidden);
}

void ShareScreen::setBarsTouchable(bool touchable)
{
    // The screen's own rule: a menu sliding away as a save starts must not free Done and Delete while the save
    // still reads the photos.
    if (auto screen = review())
        screen->setBarsTouchable(touchable);
}

void ShareScreen::setTouchable(bool touchable)
{
    if (auto screen = review())
        screen->view().setUserInteractionEnabled(touchable);
}

bool ShareScreen::showPopup(const std::string& title, const std::string& message, bool cancellable)
{
    auto screen = review();
    auto popups = m_popups.lock();
    if (!screen || !popups)
        return false;
    popups->addPopup(true, title, message, screen->view());
    if (cancellable && popups->objScreenPopup())
        popups->objScreenPopup()->HideButton(false);
    return true;
}

void ShareScreen::removePopup(bool cancellable)
{
    auto popups = m_popups.lock();
    if (!popups)
        return;
    if (cancellable && popups->objScreenPopup())
        popups->objScreenPopup()->HideButton(true);
    popups->removePopup();
}

void ShareScreen::showPrompt(const std::string& text)
{
    if (auto screen = review())
        screen->showPrompt(text);
}

ui::ViewController* ShareScreen::presenter() const
{
    auto screen = review();
    if (!screen)
        return nullptr;
    if (ui::NavigationController* navigation = screen->navigationController())
        return navigation;
    return screen.get();
}
