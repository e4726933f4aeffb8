#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "src/Classes/PhotoManager/PhotoStoreSettings.h"

class PhotoItem;

// One shooting run: a numbered folder of photos, in the order they were taken.
class PhotoGroup {
public:
    explicit PhotoGroup(int iden = -1) : m_iden(iden) {}

    int iden() const { return m_iden; }
    void setIden(int iden) { m_iden = iden; }

    // A copy of the list, so that a reader on another thread never sees it change under it.
    std::vector<std::shared_ptr<PhotoItem>> subItems() const;

    // The group's folder; empty for a group that no store made.
    std::filesystem::path folderPath() const;
    // The settings of the store that made it; null for a group that no store made.
    const std::shared_ptr<const PhotoStoreSettings>& store() const { return m_store; }

private:
    friend class PhotoManager;   // the store alone adds and removes

    int m_iden;
    std::shared_ptr<const PhotoStoreSettings> m_store;
    mutable std::mutex m_mutex;   // guards m_subItems; the store changes it while holding its own lock too
    std::vector<std::shared_ptr<PhotoItem>> m_subItems;
    int m_lastPhotoIden = 0;   // the highest photo number given out or found; under the store's lock
};
