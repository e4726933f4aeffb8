#include "src/Classes/LockScreen/LockScreenImportLedger.h"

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
    std::error_code error;
    if (!std::filesystem::exists(m_path, error))
        return;
    // A link in the file's place is no record of the import's, and is not followed.
    Result<plist::Value> stored = plist::readFileWithoutFollowing(m_path, plist::kRecordFileBytes);
    const plist::Dict* sessions = stored ? stored->dictPtr() : nullptr;
    if (!sessions) {
        zlog::error("Lock-screen import records unreadable, starting afresh: ",
                    stored ? "not a dictionary" : stored.error().message);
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
    std::error_code error;
    std::filesystem::create_directories(m_path.parent_path(), error);
    return plist::writeFile(m_path, plist::Value(sessions), plist::Format::Xml);
}
