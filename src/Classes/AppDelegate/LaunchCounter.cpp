/*
 * Counts launches in user defaults behind a time lock. A save through saveCountAndLock makes
 * saveCountIfNotLocked do nothing until the timer it schedules after lockSeconds clears the lock.
 * Each save advances five counters together.
 */
#include "src/Classes/AppDelegate/LaunchCounter.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Keys.h"

LaunchCounter::~LaunchCounter()
{
    // The timer's callback captures this, so it must be stopped before the counter goes away.
    if (m_unlockTimer)
        m_unlockTimer->invalidate();
}

void LaunchCounter::saveCountAndLock()
{
    m_locked = true;
    // Replacing a pending timer restarts the lock window rather than leaving two unlock callbacks.
    if (m_unlockTimer)
        m_unlockTimer->invalidate();
    m_unlockTimer = dispatch::Timer::scheduled(lockSeconds, false, [this](dispatch::Timer&) { removeCountLock(); });
    saveCount();
}

void LaunchCounter::saveCountIfNotLocked()
{
    if (!m_locked)
        saveCount();
}

void LaunchCounter::removeCountLock() { m_locked = false; }

void LaunchCounter::saveCount()
{
    using settings::readInteger;
    const int64_t count = readInteger(m_defaults, keys::count);
    const int64_t count2 = readInteger(m_defaults, keys::count2);
    const int64_t v699 = readInteger(m_defaults, keys::countv699);
    const int64_t v699Mail = readInteger(m_defaults, keys::countv699Mail);
    const int64_t v699Review = readInteger(m_defaults, keys::countv699Review);

    // A zero in either count resets count and count2 to 1 and clears both alert flags. Example:
    // count 5 with countv699 0 gives count 1, count2 1 and countv699 1.
    if (v699 == 0 || count == 0) {
        m_defaults.setInteger(1, keys::count);
        m_defaults.setInteger(1, keys::count2);
        m_defaults.setBool(false, keys::isReviewAlertShown);
        m_defaults.setBool(false, keys::isEmailAlertShown);
    } else {
        m_defaults.setInteger(count + 1, keys::count);
        m_defaults.setInteger(count2 + 1, keys::count2);
    }
    m_defaults.setInteger(v699 + 1, keys::countv699);
    m_defaults.setInteger(v699Mail + 1, keys::countv699Mail);
    m_defaults.setInteger(v699Review + 1, keys::countv699Review);
    // A failed save is only logged; the caller is not told.
    if (Result<void> saved = m_defaults.synchronize(); !saved)
        zlog::error("Launch count not saved: ", saved.error().message);
}
