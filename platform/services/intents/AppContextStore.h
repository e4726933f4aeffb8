#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"

#include <filesystem>
#include <optional>
#include <string>

// The system's keeping of a camera capture intent's app context between the application and its extensions:
// one property-list dictionary per intent, in a folder of the home that stands for the system's storage.
// Replacing is atomic; a reader sees the old record or the new one.
class AppContextStore {
public:
    explicit AppContextStore(std::string intentName);

    // None when nothing was ever stored; an error when the stored file cannot be read as a dictionary.
    Result<std::optional<plist::Dict>> read() const;
    Result<void> write(const plist::Dict& record) const;

    std::filesystem::path path() const;

private:
    std::string m_intentName;
};
