/*
 * Keeps observers in a mutex-guarded list; post() copies the matching ones under the lock and
 * calls them after releasing it, so an observer may add or remove observers, or post, without
 * deadlock.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Never destroyed: any thread posts and observers go until the very end of the process.
    static auto* center = new NotificationCenter;
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, const void* object, Block block)
{
    std::lock_guard lock(m_mutex);
    // Tokens count up from 1, one per observer added.
    Token token = m_nextToken++;
    // Shared ownership keeps an observer alive in a post's copy after it leaves the list.
    auto observer = std::make_shared<Observer>();
    observer->token = token;
    observer->name = name;
    observer->object = object;
    observer->block = std::move(block);
    m_observers.push_back(std::move(observer));
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_observers.begin(), m_observers.end(), [&](const auto& o) { return o->token == token; });
    if (it == m_observers.end())
        return;
    (*it)->removed = true;   // a post that already took it skips it from now on
    m_observers.erase(it);
}

void NotificationCenter::post(const std::string& name, const void* object, const plist::Dict& userInfo,
                              std::any objects)
{
    std::vector<std::shared_ptr<Observer>> matching;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& observer : m_observers) {
            // Empty name and null object each act as a wildcard on their own.
            if ((observer->name.empty() || observer->name == name) && (!observer->object || observer->object == object))
                matching.push_back(observer);
        }
    }
    const Notification notification{name, object, userInfo, std::move(objects)};
    for (const auto& observer : matching) {
        if (!observer->removed)
            observer->block(notification);
    }
}
