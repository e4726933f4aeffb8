/*
 * Keeps one binary property-list dictionary per intent name, in a folder under the library path.
 * read tells a file that was never written apart from one that cannot be read as a dictionary.
 * write makes the folder before writing, so the first write for any intent can succeed.
 */
#include "platform/services/intents/AppContextStore.h"

#include "platform/foundation/Beneath.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

AppContextStore::AppContextStore(std::string intentName) : m_intentName(std::move(intentName)) {}

std::filesystem::path AppContextStore::path() const
{
    return paths::library() / "SystemServices" / "AppContexts" / (m_intentName + ".plist");
}

Result<std::optional<plist::Dict>> AppContextStore::read() const
{
    // A missing file is not an error: the caller gets an empty optional and can fall back to its
    // own defaults.
    if (!beneath::exists(path()))
        return std::optional<plist::Dict>();
    Result<plist::Value> stored = plist::readFile(path(), plist::kRecordFileBytes);
    if (!stored)
        return stored.error();
    const plist::Dict* record = stored->dictPtr();
    // A file that parses but whose root is not a dictionary is refused rather than returned as an
    // empty record.
    if (!record)
        return makeError("the stored app context is not a dictionary");
    return std::optional<plist::Dict>(*record);
}

Result<void> AppContextStore::write(const plist::Dict& record) const
{
    if (Result<void> made = beneath::makeOwnFolder(path().parent_path()); !made)
        return makeError("cannot make the app context folder: " + made.error().message, made.error().code);
    return plist::writeFile(path(), plist::Value(record), plist::Format::Binary);
}
