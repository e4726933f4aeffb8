#pragma once
#include "platform/foundation/PlistValue.h"

#include <mutex>
#include <string>
#include <vector>

// The system's general pasteboard: what the last copy put there, each item as typed bytes ("public.png",
// "public.jpeg", "public.heic"). Any thread.
class Pasteboard {
public:
    struct Item {
        std::string type;
        plist::Data data;
    };

    static Pasteboard& general();

    // Replaces the whole content, as a copy does.
    void setItems(std::vector<Item> items);
    std::vector<Item> items() const;
    // Goes up by one with every change.
    int changeCount() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Item> m_items;   // guarded by m_mutex
    int m_changeCount = 0;       // guarded by m_mutex
};
