#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The application's settings store: a dictionary of property-list values kept in an XML property list under
// the home's Library/Preferences. Typed reads coerce as the platform does (a string "YES" or "1" reads as
// true, a number reads as a string, a missing key reads as 0, NO, "" or an empty collection).
class UserDefaults {
public:
    static UserDefaults& standardUserDefaults();
    // Retires the shared store so the next standardUserDefaults() reads it again from the current home. The
    // retired store stays readable for whoever still holds it, and writes nothing.
    static void resetStandardUserDefaults();
    // Where the shared store lives: the home's Library/Preferences/com.Tessaro.zentrix.plist.
    static std::filesystem::path standardFile();

    explicit UserDefaults(std::filesystem::path file);

    std::optional<plist::Value> objectForKey(const std::string& key) const;
    bool hasKey(const std::string& key) const;
    std::string stringForKey(const std::string& key) const;   // strings, and numbers written out
    bool boolForKey(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    plist::Array arrayForKey(const std::string& key) const;
    plist::Dict dictionaryForKey(const std::string& key) const;
    plist::Data dataForKey(const std::string& key) const;

    // Null removes the key. A value no property-list file can hold (null inside a collection, a string that is
    // not UTF-8 or carries a character XML cannot hold) is refused with a log line, so the store stays writable.
    void setObject(const plist::Value& value, const std::string& key);
    void setBool(bool value, const std::string& key);
    void setInteger(int64_t value, const std::string& key);
    void setFloat(float value, const std::string& key);
    void setDouble(double value, const std::string& key);
    void setString(const std::string& value, const std::string& key);
    void removeObjectForKey(const std::string& key);

    // Writes the whole store atomically (temporary file, then rename).
    Result<void> synchronize();

    const std::filesystem::path& file() const { return m_file; }

private:
    void load();
    void setAside(const std::string& reason);
    std::filesystem::path m_file;
    mutable std::mutex m_mutex;   // guards m_values: defaults are read and written from every queue
    plist::Dict m_values;
    std::mutex m_writeMutex;   // one synchronize at a time, so the last snapshot taken is the last written
    std::atomic<bool> m_retired = false;
};
