/*
 * Builds a job's temporary paths on first read and keeps each one unless a setter replaces it. The
 * job's folder is named from the object's address. The source-link and target-temp paths sit
 * inside that folder. Their extension follows the job type at the time they are first read.
 */
#include "src/Classes/MVLib/MVLibSources/MVElements/MVConvertItem.h"

#include "platform/foundation/Paths.h"

#include <cstdint>
#include <cstdio>

const std::filesystem::path& MVConvertItem::tempURL()
{
    if (m_tempURL.empty()) {
        char number[32];
        // The object's address in hexadecimal, so an address of 0x1A2B0 gives a folder named
        // "1A2B0". Two live jobs never share an address.
        std::snprintf(number, sizeof number, "%lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)));
        m_tempURL = paths::tmp() / "mvlib" / number;
    }
    return m_tempURL;
}

std::filesystem::path MVConvertItem::inTemp(const char* name)
{
    return tempURL() / (std::string(name) + (m_itemType == photoJob ? ".img" : ".mov"));
}

const std::filesystem::path& MVConvertItem::sourceLinkURL()
{
    if (m_sourceLinkURL.empty())
        m_sourceLinkURL = inTemp("sl");
    return m_sourceLinkURL;
}

const std::filesystem::path& MVConvertItem::targetTempURL()
{
    if (m_targetTempURL.empty())
        m_targetTempURL = inTemp("tt");
    return m_targetTempURL;
}
