#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// Settings of a few hundred keys take kilobytes; what grows is an earlier version's lists of photo names, some
// tens of bytes a photo, which stay below this for millions of photos. A larger file is set aside unread.
constexpr uint64_t largestFileBytes = uint64_t(64) << 20;

// The shared store outlives every thread: a queue's block may still read or write settings while the process ends
// and its statics go, so the store is never destroyed. A reset (a test's new home) retires the old store, which
// from then on writes nothing, and keeps it for whoever still holds it.
struct StandardStore {
    std::mutex mutex;
    std::unique_ptr<UserDefaults> current;
    std::vector<std::unique_ptr<UserDefaults>> retired;
};

StandardStore& standardStore()
{
    static auto* store = new StandardStore;
    return *store;
}

std::string_view withoutLeadingSpace(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    return s;
}

// The integer at the start of the string ("  42abc" is 42), saturated; 0 when there is none.
int64_t leadingInteger(std::string_view s)
{
    s = withoutLeadingSpace(s);
    bool negative = !s.empty() && s.front() == '-';
    if (!s.empty() && (s.front() == '-' || s.front() == '+'))
        s.remove_prefix(1);
    uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    if (error == std::errc::result_out_of_range)
        return negative ? INT64_MIN : INT64_MAX;
    if (error != std::errc())
        return 0;
    if (negative)
        return magnitude > uint64_t(INT64_MAX) ? INT64_MIN : -int64_t(magnitude);
    return magnitude > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(magnitude);
}

// The number at the start of the string ("3.5 m" is 3.5); 0 when there is none.
double leadingReal(std::string_view s)
{
    s = withoutLeadingSpace(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    double v = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
    return error == std::errc() ? v : 0;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

int64_t realToInteger(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9.2233720368547758e18)
        return INT64_MAX;
    if (v <= -9.2233720368547758e18)
        return INT64_MIN;
    return int64_t(v);
}

std::string realText(double v)
{
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return std::string(buffer, end);
}

}

UserDefaults& UserDefaults::standardUserDefaults()
{
    StandardStore& store = standardStore();
    std::lock_guard lock(store.mutex);
    if (!store.current)
        store.current = std::make_unique<UserDefaults>(standardFile());
    return *store.current;
}

void UserDefaults::resetStandardUserDefaults()
{
    StandardStore& store = standardStore();
    std::lock_guard lock(store.mutex);
    if (!store.current)
        return;
    store.current->m_retired = true;
    store.retired.push_back(std::move(store.current));
}

std::filesystem::path UserDefaults::standardFile() { return paths::preferences() / "com.Tessaro.zentrix.plist"; }

UserDefaults::UserDefaults(std::filesystem::path file) : m_file(std::move(file)) { load(); }

void UserDefaults::load()
{
    if (!beneath::exists(m_file))
        return;
    auto value = plist::readFile(m_file, largestFileBytes);
    if (!value) {
        setAside(value.error().message);
        return;
    }
    if (!value->isDict()) {
        setAside("the file does not hold a dictionary");
        return;
    }
    m_values = std::move(*value->dictPtr());
}

// Keeps the unreadable file beside the new store for whoever wants to recover it.
void UserDefaults::setAside(const std::string& reason)
{
    Result<std::filesystem::path> aside = files::setAside(m_file);
    if (!aside) {
        zlog::error("user defaults: ", m_file.string(), " cannot be read (", reason, ") nor set aside (",
                    aside.error().message, "); starting empty");
        return;
    }
    zlog::error("user defaults: ", m_file.string(), " cannot be read (", reason, "); set aside as ",
                aside->filename().string(), ", starting empty");
}

std::optional<plist::Value> UserDefaults::objectForKey(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

bool UserDefaults::hasKey(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    return m_values.count(key) != 0;
}

std::string UserDefaults::stringForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    if (!value)
        return {};
    if (auto s = value->stringPtr())
        return *s;
    if (auto i = value->integerPtr())
        return std::to_string(*i);
    if (auto r = value->realPtr())
        return realText(*r);
    if (auto b = value->boolPtr())
        return *b ? "1" : "0";
    return {};
}

bool UserDefaults::boolForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    if (!value)
        return false;
    if (auto s = value->stringPtr()) {
        std::string_view text = withoutLeadingSpace(*s);
        if (equalsIgnoringCase(text, "yes") || equalsIgnoringCase(text, "true"))
            return true;
        return leadingInteger(text) != 0;
    }
    return value->numberOr(0) != 0;
}

int64_t UserDefaults::integerForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    if (!value)
        return 0;
    if (auto i = value->integerPtr())
        return *i;
    if (auto s = value->stringPtr())
        return leadingInteger(*s);
    return realToInteger(value->numberOr(0));
}

float UserDefaults::floatForKey(const std::string& key) const { return float(doubleForKey(key)); }

double UserDefaults::doubleForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    if (!value)
        return 0;
    if (auto s = value->stringPtr())
        return leadingReal(*s);
    return value->numberOr(0);
}

plist::Array UserDefaults::arrayForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    return value && value->isArray() ? *value->arrayPtr() : plist::Array{};
}

plist::Dict UserDefaults::dictionaryForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    return value && value->isDict() ? *value->dictPtr() : plist::Dict{};
}

plist::Data UserDefaults::dataForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    return value && value->isData() ? *value->dataPtr() : plist::Data{};
}

void UserDefaults::setObject(const plist::Value& value, const std::string& key)
{
    if (value.isNull()) {
        removeObjectForKey(key);
        return;
    }
    if (auto writable = plist::serialize(plist::Dict{{key, value}}, plist::Format::Xml); !writable) {
        zlog::error("user defaults: not storing \"", key, "\": ", writable.error().message);
        return;
    }
    std::lock_guard lock(m_mutex);
    m_values.insert_or_assign(key, value);
}

void UserDefaults::setBool(bool value, const std::string& key) { setObject(value, key); }
void UserDefaults::setInteger(int64_t value, const std::string& key) { setObject(static_cast<long long>(value), key); }
void UserDefaults::setFloat(float value, const std::string& key) { setObject(double(value), key); }
void UserDefaults::setDouble(double value, const std::string& key) { setObject(value, key); }
void UserDefaults::setString(const std::string& value, const std::string& key) { setObject(value, key); }

void UserDefaults::removeObjectForKey(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    m_values.erase(key);
}

Result<void> UserDefaults::synchronize()
{
    std::lock_guard writing(m_writeMutex);
    if (m_retired)
        return {};   // the home it belonged to is gone; what it holds is no one's settings any more
    plist::Dict snapshot;
    {
        std::lock_guard lock(m_mutex);
        snapshot = m_values;
    }
    // A folder that cannot be made fails in the write below, which reports it.
    (void)beneath::makeFolders(m_file.parent_path());
    auto written = plist::writeFile(m_file, snapshot, plist::Format::Xml);
    if (!written)
        zlog::error("user defaults: ", written.error().message);
    return written;
}
