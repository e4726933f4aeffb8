/*
 * Counts the photo store's and the Turbo recording's sizes off the main thread and hands the
 * figures back on the main queue. refresh starts a count on a low-priority global queue, or, while
 * one runs, marks that another is wanted. countEnded stores the figures, starts that second count,
 * then calls `counted`. A shared stop flag, set on termination or destruction, is handed to the
 * count and checked again after it.
 */
#include "src/Classes/SettingsView/SettingsSizes.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/app/Application.h"
#include "src/Classes/SettingsView/SettingsRows.h"

std::shared_ptr<SettingsSizes> SettingsSizes::create(Count count, std::function<void()> counted)
{
    return std::make_shared<SettingsSizes>(std::move(count), std::move(counted));
}

SettingsSizes::Count SettingsSizes::storeAndRecording(std::filesystem::path store, std::filesystem::path recording)
{
    return [store = std::move(store), recording = std::move(recording)](const std::function<bool()>& stopped) {
        return Sizes{settingsrows::folderSizeMB(store, stopped), settingsrows::turboFilesSizeMB(recording)};
    };
}

SettingsSizes::SettingsSizes(Count count, std::function<void()> counted)
    : m_count(std::move(count)), m_counted(std::move(counted))
{
    m_terminateObserver = NotificationCenter::defaultCenter().addObserver(
        ui::ApplicationWillTerminateNotification, nullptr,
        [stopped = m_stopped](const Notification&) { stopped->store(true); });
}

SettingsSizes::~SettingsSizes()
{
    m_stopped->store(true);
    if (m_terminateObserver)
        NotificationCenter::defaultCenter().removeObserver(*m_terminateObserver);
}

void SettingsSizes::refresh()
{
    // Any number of askings while a count runs fold into a single count after it.
    if (m_counting) {
        m_countAgain = true;
        return;
    }
    m_counting = true;
    dispatch::globalQueue(dispatch::Priority::Low)
        .async([weak = weak_from_this(), count = m_count, stopped = m_stopped] {
            const Sizes sizes = count([stopped] { return stopped->load(); });
            if (stopped->load())
                return;
            dispatch::mainQueue().async([weak, sizes] {
                if (auto self = weak.lock())
                    self->countEnded(sizes);
            });
        });
}

void SettingsSizes::countEnded(const Sizes& sizes)
{
    m_counting = false;
    m_sizes = sizes;
    if (m_countAgain) {
        m_countAgain = false;
        refresh();
    }
    if (m_counted)
        m_counted();
}
