/*
 * Keeps two lists of thumbnail request indexes, searched linearly. add sends a request at once
 * while fewer than the limit are outstanding; otherwise it queues the request, and a first request
 * goes to or moves to the front of the line. next moves the front of the line to outstanding once
 * an answer has freed room.
 */
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerThumbRequests.h"

#include <algorithm>

bool PickerThumbRequests::isOutstanding(int index) const
{
    return std::find(m_outstanding.begin(), m_outstanding.end(), index) != m_outstanding.end();
}

bool PickerThumbRequests::isWaiting(int index) const
{
    return std::find(m_waiting.begin(), m_waiting.end(), index) != m_waiting.end();
}

// An outstanding index is never queued again. With the limit 10 and 10 outstanding, add(5, true)
// puts 5 at the front of the waiting line and returns false; add(5, false) afterwards leaves it
// there.
bool PickerThumbRequests::add(int index, bool first)
{
    if (isOutstanding(index))
        return false;
    if (m_outstanding.size() < m_maxOutstanding) {
        m_outstanding.push_back(index);
        return true;
    }
    auto waiting = std::find(m_waiting.begin(), m_waiting.end(), index);
    if (waiting == m_waiting.end()) {
        if (first)
            m_waiting.insert(m_waiting.begin(), index);
        else
            m_waiting.push_back(index);
    } else if (first) {
        m_waiting.erase(waiting);
        m_waiting.insert(m_waiting.begin(), index);
    }
    return false;
}

void PickerThumbRequests::answered(int index) { std::erase(m_outstanding, index); }

std::optional<int> PickerThumbRequests::next()
{
    if (m_outstanding.size() >= m_maxOutstanding || m_waiting.empty())
        return std::nullopt;
    int index = m_waiting.front();
    m_waiting.erase(m_waiting.begin());
    m_outstanding.push_back(index);
    return index;
}

void PickerThumbRequests::dropWaiting(int index) { std::erase(m_waiting, index); }

void PickerThumbRequests::clear()
{
    m_outstanding.clear();
    m_waiting.clear();
}
