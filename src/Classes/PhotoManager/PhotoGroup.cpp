/*
 * Hands out a copy of a group's photo list under its mutex, and builds its folder from the store's
 * photos path and its zero-padded number.
 */
#include "src/Classes/PhotoManager/PhotoGroup.h"

#include "src/Classes/PhotoManager/PhotoFileNames.h"

std::vector<std::shared_ptr<PhotoItem>> PhotoGroup::subItems() const
{
    std::lock_guard lock(m_mutex);
    return m_subItems;
}

std::filesystem::path PhotoGroup::folderPath() const
{
    if (!m_store)
        return {};
    // Group 3 gives <photosPath>/0003.
    return m_store->photosPath / photofiles::folderName(m_iden);
}
