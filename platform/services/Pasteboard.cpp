/*
 * Keeps the single general pasteboard's items and change count under one mutex.
 */
#include "platform/services/Pasteboard.h"

Pasteboard& Pasteboard::general()
{
    static Pasteboard pasteboard;
    return pasteboard;
}

void Pasteboard::setItems(std::vector<Item> items)
{
    std::lock_guard lock(m_mutex);
    m_items = std::move(items);
    // Counts every replacement, even one with the same items or none.
    ++m_changeCount;
}

std::vector<Pasteboard::Item> Pasteboard::items() const
{
    std::lock_guard lock(m_mutex);
    return m_items;
}

int Pasteboard::changeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_changeCount;
}
