#include "platform/services/intents/AppContextStore.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

AppContextStore::AppContextStore(std::string intentName) : m_intentName(std::move(intentName)) {}

std::filesystem::path AppContextStore::path() const
{
    return paths::library() / "SystemServices" / "AppContexts" / (m_intentName + ".plist");
}

Result<std::optional<plist::Dict>> AppContextStore::read() const
{
    std::error_code error;
    if (!std::filesystem::exists(path(), error))
        return std::optional<plist::Dict>();
    Result<plist::Value> stored = plist::readFile(path(), plist::kRecordFileBytes);
    if (!stored)
        return stored.error();
    const plist::Dict* record = stored->dictPtr();
    if (!record)
        return makeError("the stored app context is not a dictionary");
    return std::optional<plist::Dict>(*record);
}

Result<void> AppContextStore::write(const plist::Dict& record) const
{
    std::error_code error;
    std::filesystem::create_directories(path().parent_path(), error);
    if (error)
        return makeError("cannot make the app context folder: " + error.message());
    return plist::writeFile(path(), plist::Value(record), plist::Format::Binary);
}
