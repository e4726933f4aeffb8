#include "platform/services/Activity.h"

void Activity::activityDidFinish(bool completed)
{
    if (auto finished = std::exchange(m_finished, nullptr))
        finished(completed);
}
