#include "platform/photos/LibraryIndex.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <time.h>
#include <unistd.h>
#include <unordered_set>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PlistBinary.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UUID.h"

namespace photos::libraryindex {

namespace {

constexpr int kVersion = 1;

struct TypeName {
    ResourceType type;
    const char* name;
};
constexpr TypeName kTypeNames[] = {
    {ResourceType::Photo, "photo"},
    {ResourceType::Video, "video"},
    {ResourceType::PairedVideo, "pairedVideo"},
};

const char* nameOf(ResourceType type)
{
    for (const auto& entry : kTypeNames)
        if (entry.type == type)
            return entry.name;
    return "photo";
}

std::optional<ResourceType> typeNamed(const std::string& name)
{
    for (const auto& entry : kTypeNames)
        if (name == entry.name)
            return entry.type;
    return std::nullopt;
}

bool isPlainFileName(const std::string& name)
{
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

std::optional<Location> locationOf(const plist::Value& value)
{
    if (!value["latitude"].isNumber() || !value["longitude"].isNumber())
        return std::nullopt;
    Location location{value["latitude"].numberOr(0), value["longitude"].numberOr(0), std::nullopt};
    if (value["altitude"].isNumber())
        location.altitude = value["altitude"].numberOr(0);
    return location;
}

// Each record is a dictionary right inside the index's own, so every one whose end survived is read on its own
// out of an index cut short or damaged elsewhere.
plist::Array readableRecords(std::span<const uint8_t> bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    constexpr std::string_view open = "<dict>", close = "</dict>";
    plist::Array records;
    int depth = 0;
    size_t recordStart = 0;
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        if (text.substr(at, open.size()) == open) {
            if (++depth == 2)
                recordStart = at;
        } else if (text.substr(at, close.size()) == close) {
            if (depth == 2) {
                auto record = plist::parse(bytes.subspan(recordStart, at + close.size() - recordStart));
                if (record && record->dictPtr())
                    records.push_back(std::move(*record));
            }
            depth = std::max(depth - 1, 0);
        }
    }
    return records;
}

bool later(const timespec& a, const timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// A time after `changed` (the folder's last change) that no change of the folder from now on is stamped before.
// File systems stamp a change with the coarse clock (a tick of some milliseconds), or, once the time was looked at,
// with a finer one: a stamp ahead of the coarse clock tells the finer one, whose later stamps are later still. A
// stamp of the coarse clock's very tick may be given again to a change within it: the tick is waited out. A stamp
// far ahead (a folder dated by hand, a clock set back) is not waited for: the folder then counts as changed at each
// look until the clock reaches it, which costs a read of the index, not a photo.
timespec stampAfter(const timespec& changed)
{
    constexpr long kTick = 1'000'000'000 / 10;   // longer than any file system's tick
    constexpr timespec kStep{0, 500'000};
    constexpr int kMostSteps = 400;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (later(changed, now)) {
        const timespec tickAhead{now.tv_sec + (now.tv_nsec + kTick) / 1'000'000'000,
                                 (now.tv_nsec + kTick) % 1'000'000'000};
        if (later(changed, tickAhead))
            return now;
        return changed.tv_nsec == 999'999'999 ? timespec{changed.tv_sec + 1, 0}
                                              : timespec{changed.tv_sec, changed.tv_nsec + 1};
    }
    for (int step = 0; step < kMostSteps && !later(now, changed); ++step) {
        ::nanosleep(&kStep, nullptr);
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    }
    return now;
}

}

namespace {

// The index file alone.
Result<Contents> readIndexFile(const std::filesystem::path& folder)
{
    std::filesystem::path file = folder / kFileName;
    auto bytes = files::readFile(file, kLargestFileBytes);
    if (!bytes) {
        if (bytes.error().code == ENOENT)
            return Contents{};
        // None this library wrote (too large, or a pipe, a link or the like in its place, which the file helpers
        // refuse): damaged, and not worth reading for records.
        if (bytes.error().code == EFBIG || bytes.error().code == files::kNotARegularFile
            || bytes.error().code == ELOOP) {
            Contents damaged;
            damaged.damage = bytes.error().message;
            return damaged;
        }
        return bytes.error();
    }
    Contents contents;
    auto value = plist::parse(*bytes);
    if (!value) {
        contents.damage = value.error().message;
        contents.readable = readableRecords(*bytes);
        return contents;
    }
    plist::Dict* index = value->dictPtr();
    const auto assets = index ? index->find("assets") : plist::Dict::iterator();
    plist::Array* records = index && assets != index->end() ? assets->second.arrayPtr() : nullptr;
    if (!records) {
        contents.damage = "it has no list of assets";
        contents.readable = readableRecords(*bytes);
        return contents;
    }
    // Taken, not copied: a large library's records are some hundred thousand dictionaries.
    contents.records = std::move(*records);
    return contents;
}

std::string additionsLine(int highestNumber, const plist::Array& records)
{
    plist::Dict change{{"highestNumber", highestNumber}, {"assets", records}};
    auto bytes = plist::serialize(change, plist::Format::Binary);
    return bytes ? base64::encode(*bytes) + "\n" : std::string();
}

// A line of the additions (without its end of line): the change it holds, or nullopt when it does not read. A
// highest number no name of the library carries is no line this library wrote.
std::optional<plist::Value> changeOfLine(std::string_view line)
{
    auto bytes = base64::decode(line);
    if (!bytes)
        return std::nullopt;
    auto change = plist::parse(*bytes);
    if (!change || !(*change)["assets"].arrayPtr())
        return std::nullopt;
    const int64_t* highest = (*change)["highestNumber"].integerPtr();
    if (!highest || *highest < 0 || *highest > kLargestFileNumber)
        return std::nullopt;
    return std::move(*change);
}

struct Additions {
    bool present = false;
    std::string damage;
    std::vector<plist::Value> changes;
    size_t damagedLines = 0;
};

// The additions' bytes, read as what is opened and never through a link: the library writes them in place, so a
// link there (which every append refuses) is none of its additions. `names` is how many names the file has.
Result<std::vector<uint8_t>> readAdditionsFile(const std::filesystem::path& path, nlink_t& names)
{
    auto fd = files::openWithoutFollowing(AT_FDCWD, path);
    if (!fd) {
        if (fd.error().code == ELOOP)
            return makeError(path.string() + " is a symbolic link, not a regular file", files::kNotARegularFile);
        return fd.error();
    }
    struct stat status {};
    if (::fstat(fd->get(), &status) != 0) {
        const int code = errno;
        return makeError("cannot read the attributes of " + path.string() + ": " + std::strerror(code), code);
    }
    if (!S_ISREG(status.st_mode))
        return makeError(path.string() + " is not a regular file", files::kNotARegularFile);
    names = status.st_nlink;
    return files::readOpenFile(fd->get(), kLargestFileBytes, path);
}

Result<Additions> readAdditions(const std::filesystem::path& folder)
{
    Additions additions;
    nlink_t names = 1;
    auto bytes = readAdditionsFile(folder / kAdditionsFileName, names);
    if (!bytes) {
        if (bytes.error().code == ENOENT)
            return additions;
        if (bytes.error().code == EFBIG || bytes.error().code == files::kNotARegularFile
            || bytes.error().code == ELOOP) {   // as the index's, above
            additions.present = true;
            additions.damage = bytes.error().message;
            return additions;
        }
        return bytes.error();
    }
    additions.present = true;
    // A second name is a file elsewhere (a snapshot's hard link) that every append would grow: its changes are the
    // library's and are read, and the file is set aside as a damaged one is, the index written whole.
    if (names > 1)
        additions.damage = (folder / kAdditionsFileName).string() + " has a second name (a hard link) elsewhere";
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        // What follows the last end of line is a line cut short.
        if (end == std::string_view::npos) {
            ++additions.damagedLines;
            break;
        }
        if (auto change = changeOfLine(text.substr(at, end - at)))
            additions.changes.push_back(std::move(*change));
        else if (end > at)
            ++additions.damagedLines;
        at = end + 1;
    }
    return additions;
}

// The identifiers and files records name, so that a record of the additions that one before it names already (a fold
// cut short) is told.
class NamedByRecords {
public:
    void reserve(size_t records)
    {
        m_identifiers.reserve(records);
        m_files.reserve(records);
    }
    void note(const plist::Value& record)
    {
        if (auto identifier = record["localIdentifier"].stringOr(""); !identifier.empty())
            m_identifiers.insert(std::move(identifier));
        for (auto& name : filesOf(record))
            m_files.insert(std::move(name));
    }
    // By its identifier or by one of its files.
    bool named(const plist::Value& record) const
    {
        const std::vector<std::string> names = filesOf(record);
        return m_identifiers.count(record["localIdentifier"].stringOr(""))
            || std::any_of(names.begin(), names.end(), [&](const std::string& name) { return m_files.count(name); });
    }

private:
    static std::vector<std::string> filesOf(const plist::Value& record)
    {
        std::vector<std::string> names;
        if (auto resources = record["resources"].arrayPtr())
            for (const auto& resource : *resources)
                if (auto name = resource["file"].stringOr(""); !name.empty())
                    names.push_back(name);
        return names;
    }

    std::unordered_set<std::string> m_identifiers, m_files;
};

bool holdsRecords(const Additions& additions)
{
    return std::any_of(additions.changes.begin(), additions.changes.end(),
                       [](const plist::Value& change) { return !change["assets"].arrayPtr()->empty(); });
}

// Appends to `records` each record of the additions that none of them names already, by identifier or by file.
size_t mergeAdditions(plist::Array& records, const Additions& additions)
{
    if (!holdsRecords(additions))
        return 0;
    NamedByRecords named;
    named.reserve(records.size());
    for (const plist::Value& held : records)
        named.note(held);
    size_t merged = 0;
    for (const plist::Value& change : additions.changes)
        for (const plist::Value& record : *change["assets"].arrayPtr()) {
            if (named.named(record))
                continue;
            named.note(record);
            records.push_back(record);
            ++merged;
        }
    return merged;
}

}

Result<Contents> read(const std::filesystem::path& folder)
{
    auto contents = readIndexFile(folder);
    if (!contents)
        return contents;
    auto additions = readAdditions(folder);
    if (!additions)
        return additions.error();
    contents->additionsDamage = additions->damage;
    contents->damagedLines = additions->damagedLines;
    const size_t merged = mergeAdditions(contents->damage.empty() ? contents->records : contents->readable, *additions);
    size_t added = 0;
    for (const plist::Value& change : additions->changes)
        added += change["assets"].arrayPtr()->size();
    contents->repeatedRecords = added - merged;
    contents->additionsStarted = additions->present && additions->damage.empty() && !additions->changes.empty();
    return contents;
}

Result<bool> forEachRecordIfWhole(const std::filesystem::path& folder,
                                  const std::function<void(const plist::Value& record)>& each)
{
    auto additions = readAdditions(folder);
    if (!additions)
        return additions.error();
    if (!additions->present || !additions->damage.empty() || additions->damagedLines > 0 || additions->changes.empty()
        || additionsOutgrown(folder))
        return false;
    auto bytes = files::readFile(folder / kFileName, kLargestFileBytes);
    if (!bytes) {
        // Absent, or none this library wrote: read() tells.
        const int code = bytes.error().code;
        if (code == ENOENT || code == EFBIG || code == files::kNotARegularFile || code == ELOOP)
            return false;
        return bytes.error();
    }
    if (!plist::binary::looksBinary(*bytes))
        return false;
    const bool added = holdsRecords(*additions);
    NamedByRecords named;
    Result<bool> whole = plist::binary::parseElementsOf(*bytes, "assets", [&](plist::Value&& record) {
        if (added)
            named.note(record);
        each(record);
    });
    if (!whole || !*whole)
        return false;
    for (const plist::Value& change : additions->changes)
        for (const plist::Value& record : *change["assets"].arrayPtr()) {
            if (named.named(record))
                return false;   // a fold cut short: read() folds again
            named.note(record);
            each(record);
        }
    return true;
}

Result<void> write(const std::filesystem::path& folder, const plist::Array& records, std::optional<int> highestNumber)
{
    plist::Dict index{{"version", kVersion}, {"assets", records}};
    if (auto written = plist::writeFile(folder / kFileName, index, plist::Format::Binary); !written)
        return written;
    const std::filesystem::path additions = folder / kAdditionsFileName;
    if (!highestNumber)
        return beneath::remove(additions);
    const std::string line = additionsLine(*highestNumber, {});
    return files::writeAtomically(additions, std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size()));
}

Result<void> append(const std::filesystem::path& folder, const plist::Array& records, int highestNumber)
{
    const std::filesystem::path path = folder / kAdditionsFileName;
    std::string line = additionsLine(highestNumber, records);
    if (line.empty())
        return makeError("cannot encode the records added to " + path.string(), EINVAL);
    auto failure = [&](const char* what) {
        const int code = errno;
        return makeError(std::string(what) + " " + path.string() + ": " + std::strerror(code), code);
    };
    // Never waits on what it opens, and takes nothing but the regular file the index's write started.
    Result<files::FileDescriptor> opened = beneath::open(path, O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK);
    if (!opened)
        return opened.error();
    const files::FileDescriptor fd = std::move(*opened);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        return failure("cannot look at");
    if (!S_ISREG(status.st_mode))
        return makeError(path.string() + " is not a regular file", files::kNotARegularFile);
    // Nothing goes to a file elsewhere that shares it (a snapshot linked it since it was looked at): the next change
    // reads the index whole and sets it aside.
    if (status.st_nlink > 1)
        return makeError(path.string() + " has a second name (a hard link): the change is not appended to a file "
                             + "elsewhere",
                         EMLINK);
    // A line cut short by a process killed as it appended is ended first, so that it stays a line of its own.
    char last = '\n';
    if (status.st_size > 0 && ::pread(fd.get(), &last, 1, status.st_size - 1) != 1)
        return failure("cannot read");
    if (last != '\n')
        line.insert(line.begin(), '\n');
    for (size_t written = 0; written < line.size();) {
        const ssize_t count = ::write(fd.get(), line.data() + written, line.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            Error error = failure("cannot write to");
            // What was written of the line goes, so that a change that failed leaves no line behind.
            (void)!::ftruncate(fd.get(), status.st_size);
            return error;
        }
        written += size_t(count);
    }
    if (::fdatasync(fd.get()) != 0) {
        Error error = failure("cannot flush");
        (void)!::ftruncate(fd.get(), status.st_size);
        return error;
    }
    return {};
}

void markFolderSeen(const std::filesystem::path& folder)
{
    // The additions are stamped after the folder's last change and no later than any change to come, so that a file
    // put in by hand even within the tick of the library's own last change leaves the folder no earlier than them.
    struct stat folderStatus {};
    if (::stat(folder.c_str(), &folderStatus) != 0)
        return;   // no folder: nothing to note, and the next writer reads the index whole
    const timespec seen = stampAfter(folderStatus.st_mtim);
    const timespec times[2] = {seen, seen};
    const std::filesystem::path path = folder / kAdditionsFileName;
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0 && errno != ENOENT)
        zlog::warning("photo library: cannot set the time of ", path.string(), ": ", std::strerror(errno));
}

namespace {

// The additions, open, when nothing but this library's writers has changed the folder since markFolderSeen: the
// index is there, the additions are the library's own regular file, stamped after the folder's last change, and end
// with a whole line (a line cut short ends them: a change cut short is finished first).
std::optional<files::FileDescriptor> additionsIfUnchanged(const std::filesystem::path& folder, struct stat& status)
{
    struct stat folderStatus {};
    if (::stat(folder.c_str(), &folderStatus) != 0 || !beneath::status(folder / kFileName))
        return std::nullopt;
    auto fd = files::openWithoutFollowing(AT_FDCWD, folder / kAdditionsFileName);
    if (!fd || ::fstat(fd->get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0
        || status.st_nlink != 1)
        return std::nullopt;
    // A folder changed within the tick the additions were stamped in is changed as well (see markFolderSeen).
    if (!later(status.st_mtim, folderStatus.st_mtim))
        return std::nullopt;
    char last = 0;
    if (::pread(fd->get(), &last, 1, status.st_size - 1) != 1 || last != '\n')
        return std::nullopt;
    return std::move(*fd);
}

}

bool unchangedSinceSeen(const std::filesystem::path& folder)
{
    struct stat status {};
    return additionsIfUnchanged(folder, status).has_value();
}

std::optional<int> highestNumberIfUnchanged(const std::filesystem::path& folder)
{
    struct stat status {};
    const std::optional<files::FileDescriptor> fd = additionsIfUnchanged(folder, status);
    if (!fd)
        return std::nullopt;
    // The last line is enough; a change of many assets takes some hundred bytes for each.
    constexpr off_t tail = 1 << 20;
    const off_t from = std::max<off_t>(0, status.st_size - tail);
    std::string text(size_t(status.st_size - from), '\0');
    if (::pread(fd->get(), text.data(), text.size(), from) != ssize_t(text.size()) || text.back() != '\n')
        return std::nullopt;
    text.pop_back();
    const size_t start = text.rfind('\n');
    if (start == std::string::npos && from > 0)
        return std::nullopt;
    auto change = changeOfLine(std::string_view(text).substr(start == std::string::npos ? 0 : start + 1));
    if (!change)
        return std::nullopt;
    return int(*(*change)["highestNumber"].integerPtr());   // within the names' numbers: changeOfLine
}

bool additionsOutgrown(const std::filesystem::path& folder)
{
    constexpr uint64_t kSmallestFold = uint64_t(1) << 20;
    Result<struct stat> additions = beneath::status(folder / kAdditionsFileName);
    if (!additions)
        return false;
    Result<struct stat> index = beneath::status(folder / kFileName);
    const uint64_t indexSize = index ? uint64_t(index->st_size) : 0;
    return uint64_t(additions->st_size) >= std::max(kSmallestFold, indexSize / 4);
}

std::optional<int> numberOfFileName(const std::string& name)
{
    constexpr int kMostDigits = 9;
    const size_t prefix = std::char_traits<char>::length(kFileNamePrefix);
    if (name.size() <= prefix)
        return std::nullopt;
    for (size_t i = 0; i < prefix; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != kFileNamePrefix[i])
            return std::nullopt;
    size_t end = prefix;
    while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end])))
        ++end;
    if (end == prefix || end - prefix > size_t(kMostDigits) || end == name.size() || name[end] != '.')
        return std::nullopt;
    return std::stoi(name.substr(prefix, end - prefix));
}

std::string fileName(int number, const std::string& extension)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", number);
    return kFileNamePrefix + std::string(digits) + "." + extension;
}

bool isLibraryFileName(const std::string& name)
{
    const std::optional<int> number = numberOfFileName(name);
    const size_t dot = name.find('.');
    if (!number || dot == std::string::npos)
        return false;
    const std::string extension = name.substr(dot + 1);
    return !extension.empty() && extension.size() <= 4
        && std::all_of(extension.begin(), extension.end(),
                       [](unsigned char c) { return std::isupper(c) || std::isdigit(c); })
        && name == fileName(*number, extension);
}

bool isMovieFileName(const std::string& name)
{
    std::string extension = std::filesystem::path(name).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return extension == ".MOV" || extension == ".MP4";
}

std::string newLocalIdentifier() { return newUUIDString() + "/L0/001"; }

plist::Value recordOf(const Asset& asset)
{
    plist::Array resources;
    for (const auto& resource : asset.resources)
        resources.push_back(plist::Dict{{"type", nameOf(resource.type)}, {"file", resource.originalFilename}});
    plist::Dict record{
        {"localIdentifier", asset.localIdentifier},
        {"mediaType", asset.mediaType == MediaType::Video ? "video" : "image"},
        {"creationDate", asset.creationDate},
        {"resources", std::move(resources)},
    };
    if (asset.location) {
        plist::Dict location{{"latitude", asset.location->latitude}, {"longitude", asset.location->longitude}};
        if (asset.location->altitude)
            location["altitude"] = *asset.location->altitude;
        record["location"] = std::move(location);
    }
    if (!asset.source.empty())
        record["source"] = asset.source;
    return record;
}

void SkippedRecords::tell(const std::filesystem::path& folder) const
{
    static std::mutex mutex;
    static std::map<std::string, size_t> told;   // by folder and why: the count told last
    std::lock_guard lock(mutex);
    for (const auto& [why, count] : m_counts) {
        size_t& before = told[folder.string() + '\n' + why];
        if (before == count)
            continue;
        before = count;
        zlog::warning("photo library index ", (folder / kFileName).string(), ": ", count,
                      count == 1 ? " record is" : " records are", " skipped: ", why);
    }
}

std::optional<Asset> assetOf(const plist::Value& record, const std::filesystem::path& folder, SkippedRecords* skipped)
{
    auto skip = [&](const char* why) -> std::optional<Asset> {
        if (skipped)
            skipped->add(why);
        return std::nullopt;
    };
    Asset asset;
    asset.localIdentifier = record["localIdentifier"].stringOr("");
    if (asset.localIdentifier.empty())
        return skip("it has no identifier");
    std::string mediaType = record["mediaType"].stringOr("");
    if (mediaType != "image" && mediaType != "video")
        return skip("its media type is unknown");
    asset.mediaType = mediaType == "video" ? MediaType::Video : MediaType::Image;
    if (!record["creationDate"].isReal() && !record["creationDate"].isInteger())
        return skip("it has no creation date");
    asset.creationDate = record["creationDate"].numberOr(0);
    if (!record["location"].isNull()) {
        asset.location = locationOf(record["location"]);
        if (!asset.location)
            return skip("its location is not a latitude and longitude");
    }
    if (!record["source"].isNull()) {
        if (!record["source"].isString())
            return skip("its source is not a text");
        asset.source = record["source"].stringOr("");
    }
    const plist::Array* resources = record["resources"].arrayPtr();
    if (!resources || resources->empty())
        return skip("it has no files");
    for (const auto& entry : *resources) {
        auto type = typeNamed(entry["type"].stringOr(""));
        std::string file = entry["file"].stringOr("");
        if (!type)
            return skip("a file is of an unknown type");
        if (!isPlainFileName(file))
            return skip("a file name is not a plain name in the library's folder");
        asset.resources.push_back({*type, file, folder / file});
    }
    return asset;
}

}
