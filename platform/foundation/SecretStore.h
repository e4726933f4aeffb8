#pragma once
#include "platform/foundation/Result.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Secrets (sign-in tokens) kept apart from the settings: one property-list file that only the user may read
// (mode 0600) in a folder only the user may enter (0700), replaced atomically on every change.
class SecretStore {
public:
    // The application's store: Library/Secrets/secrets.plist under the current home.
    static SecretStore standard();
    explicit SecretStore(std::filesystem::path file) : m_file(std::move(file)) {}

    std::optional<std::string> secretForKey(const std::string& key) const;
    // Sets several at once, so a token never lands without its secret.
    Result<void> setSecrets(const std::map<std::string, std::string>& values);
    Result<void> removeSecrets(const std::vector<std::string>& keys);

    const std::filesystem::path& file() const { return m_file; }

private:
    Result<std::map<std::string, std::string>> load() const;
    Result<void> store(const std::map<std::string, std::string>& secrets) const;

    std::filesystem::path m_file;
};
