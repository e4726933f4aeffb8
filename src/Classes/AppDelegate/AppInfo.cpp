/*
 * Loads the bundle's Info.plist once into a dictionary and serves string values by key. A missing
 * file, an unreadable file or a root that is not a dictionary is logged and leaves the dictionary
 * empty, so every lookup then answers an empty string.
 */
#include "src/Classes/AppDelegate/AppInfo.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

const AppInfo& AppInfo::main()
{
    // Built on the first call only; later changes to the file are not seen.
    static const AppInfo info(Bundle::main());
    return info;
}

AppInfo::AppInfo(const Bundle& bundle)
{
    auto file = bundle.pathForResource("Info", "plist");
    if (!file) {
        zlog::error("The bundle has no Info.plist");
        return;
    }
    Result<plist::Value> info = plist::readFile(*file, plist::kRecordFileBytes);
    if (!info || !info->isDict()) {
        zlog::error("Info.plist unreadable: ", info ? "not a dictionary" : info.error().message);
        return;
    }
    m_info = *info->dictPtr();
}

std::string AppInfo::string(const std::string& key) const
{
    auto found = m_info.find(key);
    return found == m_info.end() ? std::string() : found->second.stringOr("");
}
