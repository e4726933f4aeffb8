#include "src/Classes/LockScreen/LockScreenImportLedger.h"

#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

#include <system_error>

namespace {
constexpr const char* groupKey = "group";
constexpr const char* doneKey = "done";
constexpr const char* addingKey = "adding";
}

std::filesystem::path LockScreenImportLedger::defaultPath() { return paths::library() / "LockScreenImports.plist"; }

LockScreenImportLedger::LockScreenImportLedger(std::filesystem::path path) : m_path(std::move(path))
{
    if (!beneath::exists(m_path))
        return;
    // A link in the file's place is no record of the import's, and is not followed.
    Result<plist::Value> stored = plist::readFileWithoutFollowing(m_path, plist::kRecordFileBytes);
    const plist::Dict* sessions = stored ? stored->dictPtr() : nullptr;
    if (!sessions) {
        // Whatever stands in the file's place (damaged records, a folder, a pipe) is moved out of the way once, so
        // that the import's progress can be kept again: left there, it would stop every import for good.
        // A link there was told as it was met, and the first record written sets it aside as the application's
        // own files' links are.
        if (const Result<struct stat> status = beneath::status(m_path); status && S_ISLNK(status->st_mode))
            return;
        const std::string why = stored ? "not a dictionary" : stored.error().message;
        Result<std::filesystem::path> aside = files::setAside(m_path);
        if (aside)
            zlog::error("Lock-screen import records unreadable (", why, "): set aside as ", aside->filename().string(),
                        ", starting afresh");
        else
            zlog::error("Lock-screen import records unreadable (", why, ") and cannot be set aside (",
                        aside.error().message, "), starting afresh");
        return;
    }
    for (const auto& [name, value] : *sessions) {
        Session& session = m_sessions[name];
        if (auto group = value[groupKey].integerPtr())
            session.group = int(*group);
        if (auto done = value[doneKey].arrayPtr())
            for (const plist::Value& shot : *done)
                if (auto shotName = shot.stringPtr())
                    session.done.insert(*shotName);
        session.adding = value[addingKey].stringOr("");
    }
}

Result<void> LockScreenImportLedger::save() const
{
    plist::Dict sessions;
    for (const auto& [name, session] : m_sessions) {
        plist::Array done(session.done.begin(), session.done.end());
        sessions[name] = plist::Dict{{groupKey, session.group}, {doneKey, done}, {addingKey, session.adding}};
    }
    (void)beneath::makeFolders(m_path.parent_path());   // a folder that cannot be made fails the write below
    return plist::writeFile(m_path, plist::Value(sessions), plist::Format::Xml);
}
