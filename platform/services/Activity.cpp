/*
 * Sends each outcome report to one completion hook. The overloads record items done or an error,
 * then call activityDidFinish(bool), which clears the hook, so only the first report reaches the
 * sheet.
 */
#include "platform/services/Activity.h"

void Activity::activityDidFinish(bool completed)
{
    if (auto finished = std::exchange(m_finished, nullptr))
        finished(completed);
}

void Activity::activityDidFinish(bool completed, ActivityItemsDone itemsDone)
{
    if (!m_finished)
        return;
    m_itemsDone = itemsDone;
    activityDidFinish(completed);
}

void Activity::activityDidFail(Error error)
{
    if (!m_finished)
        return;
    m_error = std::move(error);
    activityDidFinish(false);
}

void Activity::activityDidFail(Error error, ActivityItemsDone itemsDone)
{
    if (!m_finished)
        return;
    m_itemsDone = itemsDone;
    activityDidFail(std::move(error));
}
