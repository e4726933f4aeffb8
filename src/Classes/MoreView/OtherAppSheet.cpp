#include "src/Classes/MoreView/OtherAppSheet.h"

#include "src/Classes/MoreView/OtherAppStore.h"

void OtherAppSheet::open(const plist::Value& entry)
{
    m_sheet = otherappstore::openProductSheet(entry, m_isReachable, weak_from_this());
}
