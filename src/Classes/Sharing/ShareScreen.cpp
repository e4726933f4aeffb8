#include "src/Classes/Sharing/ShareScreen.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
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
    const Batch items = m_sheetBatch ? *m_sheetBatch : screen->populateSelection(nullptr);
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

bool ShareScreen::shareJobRunning() const { return m_job != Job::None; }

bool ShareScreen::jobRunning() const
{
    auto screen = review();
    return m_job != Job::None || (screen && screen->saveRunning());
}

bool ShareScreen::beginJob(Job job)
{
    if (jobRunning()) {
        zlog::info("share: a job runs already; another does not start beside it");
        return false;
    }
    m_job = job;
    return true;
}

bool ShareScreen::showPopup(Job job, const std::string& title, const std::string& message, bool cancellable)
{
    auto screen = review();
    auto popups = m_popups.lock();
    if (!screen || !popups || job != m_job)
        return false;
    popups->addPopup(true, title, message, screen->view());
    // The popup is the application's one: each job says whether its Cancel shows, so none shows another's.
    if (popups->objScreenPopup())
        popups->objScreenPopup()->HideButton(!cancellable);
    return true;
}

bool ShareScreen::endJob(Job job)
{
    if (job == Job::None || job != m_job)
        return false;
    m_job = Job::None;
    if (auto popups = m_popups.lock()) {
        // The popup is the application's one: the next job must not show this one's Cancel.
        if (popups->objScreenPopup())
            popups->objScreenPopup()->HideButton(true);
        popups->removePopup();
    }
    setTouchable(true);
    // The bars a layout held back while the job ran are given back, unless the options panel still holds them.
    if (auto screen = review(); screen && !screen->optionsPanelVisible())
        screen->setBarsTouchable(true);
    startWaitingWork();
    return true;
}

void ShareScreen::afterJobs(std::function<void()> start)
{
    if (!start)
        return;
    if (!jobRunning() && m_waiting.empty())
        return start();
    zlog::info("share: waits for the running job to end");
    m_waiting.push_back(std::move(start));
}

void ShareScreen::screenJobEnded() { startWaitingWork(); }

void ShareScreen::startWaitingWork()
{
    // On the main queue's next turn: the job that just ended is still on the stack, and its own last steps run
    // before the next job takes the popup.
    dispatch::mainQueue().async([weak = weak_from_this()] {
        auto self = weak.lock();
        while (self && !self->jobRunning() && !self->m_waiting.empty()) {
            std::function<void()> start = std::move(self->m_waiting.front());
            self->m_waiting.erase(self->m_waiting.begin());
            start();
        }
    });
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
