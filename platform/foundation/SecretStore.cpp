/*
 * Keeps named secrets in one XML property list; every change reads the whole file, edits the map
 * and writes it all back. Each public call holds one process-wide mutex across load and store, so
 * two changes made in this process never interleave. load treats a missing file as empty and moves
 * an unreadable one aside. store makes the folder private before it writes the file with mode
 * 0600.
 */
#include "platform/foundation/SecretStore.h"

#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

#include <mutex>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr unsigned fileMode = 0600;
constexpr unsigned folderMode = 0700;

std::mutex s_mutex;   // serialises every read-change-write of every store's file

}

SecretStore SecretStore::standard() { return SecretStore(paths::library() / "Secrets" / "secrets.plist"); }

Result<std::map<std::string, std::string>> SecretStore::load() const
{
    std::map<std::string, std::string> secrets;
    if (!beneath::exists(m_file))
        return secrets;
    Result<plist::Value> read = plist::readFile(m_file, plist::kRecordFileBytes);
    // A file that parses but holds no dictionary counts as damaged too.
    const plist::Dict* dict = read ? read->dictPtr() : nullptr;
    if (!dict) {
        // Kept aside rather than overwritten, so a damaged file is never lost; the store starts empty.
        const fs::path aside = m_file.string() + ".damaged";
        zlog::error("Secret store unreadable, kept as ", aside.string());
        // Replace::Yes: a newer damaged file overwrites an older .damaged file.
        if (Result<void> moved = beneath::rename(m_file, aside, beneath::Replace::Yes); !moved)
            return makeError("Secret store unreadable and cannot be set aside: " + moved.error().message);
        return secrets;
    }
    // Entries that are not strings are dropped here, so the next store leaves them out of the
    // file.
    for (const auto& [key, value] : *dict)
        if (value.isString())
            secrets[key] = value.stringOr("");
    return secrets;
}

Result<void> SecretStore::store(const std::map<std::string, std::string>& secrets) const
{
    const fs::path folder = m_file.parent_path();
    Result<void> prepared = beneath::makeOwnFolder(folder);
    // The mode is set even when the folder already existed, so a folder with wider permissions is
    // narrowed again.
    if (prepared)
        prepared = beneath::chmod(folder, folderMode);
    if (!prepared)
        return makeError("Cannot prepare the secret store's folder " + folder.string() + ": "
                         + prepared.error().message);
    plist::Dict dict;
    for (const auto& [key, value] : secrets)
        dict[key] = plist::Value(value);
    Result<plist::Data> bytes = plist::serialize(plist::Value(dict), plist::Format::Xml);
    if (!bytes)
        return bytes.error();
    return files::writeAtomicallyWithMode(m_file, *bytes, fileMode);
}

std::optional<std::string> SecretStore::secretForKey(const std::string& key) const
{
    std::lock_guard lock(s_mutex);
    Result<std::map<std::string, std::string>> secrets = load();
    // A store that can neither be read nor set aside reads as holding no secret.
    if (!secrets)
        return std::nullopt;
    auto it = secrets->find(key);
    if (it == secrets->end())
        return std::nullopt;
    return it->second;
}

Result<void> SecretStore::setSecrets(const std::map<std::string, std::string>& values)
{
    std::lock_guard lock(s_mutex);
    Result<std::map<std::string, std::string>> secrets = load();
    if (!secrets)
        return secrets.error();
    for (const auto& [key, value] : values)
        (*secrets)[key] = value;
    return store(*secrets);
}

Result<void> SecretStore::removeSecrets(const std::vector<std::string>& keys)
{
    std::lock_guard lock(s_mutex);
    Result<std::map<std::string, std::string>> secrets = load();
    if (!secrets)
        return secrets.error();
    bool changed = false;
    for (const std::string& key : keys)
        changed |= secrets->erase(key) > 0;
    // When none of the keys was present nothing is written, so the file, or its absence, stays as
    // it was.
    if (!changed)
        return {};
    return store(*secrets);
}
