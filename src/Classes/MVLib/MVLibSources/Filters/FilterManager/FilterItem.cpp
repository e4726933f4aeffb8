#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterItem.h"

std::string FilterItem::getPathString() const
{
    // The root is the one node without owner on the walk up, and its name is never shown.
    std::string path;
    const FilterItem* node = this;
    std::shared_ptr<FilterItem> owner = node->owner();
    bool first = true;
    while (owner) {
        path = node->m_name + (first ? "" : " : ") + path;
        first = false;
        node = owner.get();
        owner = node->owner();
    }
    return path;
}
