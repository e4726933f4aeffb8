#pragma once
#include "platform/foundation/PlistValue.h"

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// What a post carries: its name, the object that posted it (an identity, never dereferenced by the centre),
// a dictionary of details, and the details no plist can hold (records handed to the observers as they are,
// read back with std::any_cast by those who know the name's type).
struct Notification {
    std::string name;
    const void* object = nullptr;
    plist::Dict userInfo;
    std::any objects;
};

// Broadcasts named notifications to the observers registered for them, as the platform's notification centre
// does: post() calls every matching observer synchronously, on the posting thread, in the order they were
// added. Observers added during a post wait for the next one; an observer removed during a post, even by an
// earlier observer of the same post, is not called afterwards.
class NotificationCenter {
public:
    using Token = uint64_t;
    using Block = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // An empty name observes every notification; a null object observes every sender.
    Token addObserver(const std::string& name, const void* object, Block block);
    void removeObserver(Token token);

    void post(const std::string& name, const void* object = nullptr, const plist::Dict& userInfo = {},
              std::any objects = {});

private:
    struct Observer {
        Token token;
        std::string name;
        const void* object;
        Block block;
        std::atomic<bool> removed{false};
    };

    std::mutex m_mutex;   // guards m_observers and m_nextToken; never held while an observer runs
    std::vector<std::shared_ptr<Observer>> m_observers;
    Token m_nextToken = 1;
};
