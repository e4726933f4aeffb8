#pragma once
#include "platform/foundation/Result.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>

// What the lock-screen import has already taken from each session folder, kept on disk so that an import cut
// short (the process killed, a full disk) resumes where it stopped: a shot is added once, never twice and
// never lost. Each session's record names the group its photos go to, the shots handled and the one shot
// being added, whose photo may or may not have reached the store.
class LockScreenImportLedger {
public:
    struct Session {
        int group = -1;
        std::set<std::string> done;
        std::string adding;
    };

    // The records at `path`; a file that cannot be read is logged and counts as empty.
    explicit LockScreenImportLedger(std::filesystem::path path);

    Session& session(const std::string& name) { return m_sessions[name]; }
    void forget(const std::string& name) { m_sessions.erase(name); }
    // Replaces the file atomically.
    Result<void> save() const;

    static std::filesystem::path defaultPath();

private:
    std::filesystem::path m_path;
    std::map<std::string, Session> m_sessions;
};
