#include "src/Classes/Capture/Shooting/PendingAutoSave.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"

namespace fs = std::filesystem;

namespace {

// Some hundred bytes a photo: far more photos than a run of the camera can take.
constexpr uint64_t largestFileBytes = uint64_t(16) << 20;
// A line of no kind the file has is shown this far in the one line that tells of them.
constexpr size_t shownLineLength = 200;

// "run <N> [<G> <P> ...]": whole numbers only, the groups in pairs; anything else is no run record.
struct RunRecord {
    int newestGroup = 0;
    std::map<int, int> joinedAfter;
};

std::optional<RunRecord> runRecord(std::string_view line)
{
    if (!line.starts_with("run "))
        return std::nullopt;
    std::vector<int> numbers;
    const char* at = line.data() + 4;
    const char* end = line.data() + line.size();
    while (true) {
        int number = 0;
        const auto [stop, error] = std::from_chars(at, end, number);
        if (error != std::errc())
            return std::nullopt;
        numbers.push_back(number);
        if (stop == end)
            break;
        if (*stop != ' ')
            return std::nullopt;
        at = stop + 1;
    }
    if (numbers.size() % 2 == 0)
        return std::nullopt;
    RunRecord record{numbers[0], {}};
    for (size_t i = 1; i + 1 < numbers.size(); i += 2)
        record.joinedAfter[numbers[i]] = numbers[i + 1];
    return record;
}

// The length of the file open as `fd`, of `size` bytes, up to the end of its last whole line; the file as it is when
// it is longer than any record this reads (it is then read as none anyway) or cannot be read.
off_t lengthOfWholeLines(int fd, off_t size)
{
    char buffer[4096];
    for (off_t end = size; end > 0;) {
        if (uint64_t(size - end) >= largestFileBytes)
            return size;
        const off_t start = std::max<off_t>(0, end - off_t(sizeof buffer));
        if (::pread(fd, buffer, size_t(end - start), start) != end - start)
            return size;
        for (off_t at = end; at > start; --at)
            if (buffer[at - start - 1] == '\n')
                return at;
        end = start;
    }
    return 0;
}

std::string queuedLine(const fs::path& photo) { return "+ " + photo.string() + "\n"; }

std::string handedLine(const fs::path& photo, const std::string& localIdentifier)
{
    return "> " + localIdentifier + " " + photo.string() + "\n";
}

}

void PendingAutoSave::append(const std::string& line)
{
    if (m_file.empty())
        return;
    keepForReadLocked();
    // Never waits on a pipe put in the file's place, and never appends to a file elsewhere: a link, or a file with a
    // second name (someone's file linked in, a snapshot's), is set aside and a record of the auto-save's own begun.
    Result<files::FileDescriptor> opened =
        files::openForAppendingWithin(m_file.parent_path(), m_file.filename(), O_RDWR);
    struct stat status {};
    if (opened && ::fstat(opened->get(), &status) != 0)
        opened = makeError(m_file.string() + " cannot be looked at", errno);
    if (!opened) {
        zlog::error("the list of photos to auto-save cannot be kept: ", opened.error().message);
        return;
    }
    const files::FileDescriptor fd = std::move(*opened);
    // What the last process left of a line it was cut short in is no record, and one appended after it would be
    // read as part of it: it goes first.
    if (const off_t whole = lengthOfWholeLines(fd.get(), status.st_size);
        whole < status.st_size && ::ftruncate(fd.get(), whole) != 0) {
        zlog::error("the list of photos to auto-save cannot be kept: ", m_file.string(), ": ", std::strerror(errno));
        return;
    }
    // One write a record: a process killed meanwhile leaves the line whole or cut short, never mixed.
    const ssize_t written = ::write(fd.get(), line.data(), line.size());
    const int error = errno;
    if (written != ssize_t(line.size()))
        zlog::error("the list of photos to auto-save cannot be kept: ", m_file.string(), ": ",
                    written < 0 ? std::strerror(error) : "written in part");
}

void PendingAutoSave::runStarted(int newestGroup, const std::map<int, int>& lastPhotos)
{
    std::string line = "run " + std::to_string(newestGroup);
    for (const auto& [group, photo] : lastPhotos)
        line += " " + std::to_string(group) + " " + std::to_string(photo);
    std::lock_guard lock(m_mutex);
    append(line + "\n");
}

void PendingAutoSave::queued(const fs::path& photo)
{
    std::lock_guard lock(m_mutex);
    append(queuedLine(photo));
}

void PendingAutoSave::handed(const fs::path& photo, const std::string& localIdentifier)
{
    std::lock_guard lock(m_mutex);
    m_handedAs[photo] = localIdentifier;
    append(handedLine(photo, localIdentifier));
}

void PendingAutoSave::done(const fs::path& photo)
{
    std::lock_guard lock(m_mutex);
    m_handedAs.erase(photo);
    append("- " + photo.string() + "\n");
}

void PendingAutoSave::rewrite(const std::vector<fs::path>& photos)
{
    std::lock_guard lock(m_mutex);
    if (m_file.empty())
        return;
    keepForReadLocked();
    if (photos.empty()) {
        if (Result<void> removed = beneath::remove(m_file); !removed)
            zlog::error("the list of photos to auto-save cannot be removed: ", removed.error().message);
        return;
    }
    std::string text;
    for (const fs::path& photo : photos) {
        text += queuedLine(photo);
        if (auto handed = m_handedAs.find(photo); handed != m_handedAs.end())
            text += handedLine(photo, handed->second);
    }
    if (Result<void> written =
            files::writeAtomically(m_file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        !written)
        zlog::error("the list of photos to auto-save cannot be kept: ", written.error().message);
}

void PendingAutoSave::expectRead()
{
    std::lock_guard lock(m_mutex);
    m_readExpected = true;
}

void PendingAutoSave::keepForReadLocked()
{
    if (m_readExpected && !m_keptForRead)
        m_keptForRead = leftTextLocked();
}

std::optional<std::string> PendingAutoSave::leftTextLocked() const
{
    if (m_file.empty())
        return std::nullopt;
    if (!beneath::exists(m_file))
        return std::nullopt;
    // A link in the file's place is no record of the auto-save's, and is not followed (nor appended through).
    Result<std::vector<uint8_t>> bytes = files::readFileWithoutFollowing(m_file, largestFileBytes);
    if (!bytes) {
        // A link was told where it was met.
        if (bytes.error().code != ELOOP)
            zlog::error("the unfinished auto-save cannot be read: ", bytes.error().message);
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

PendingAutoSave::Left PendingAutoSave::read()
{
    std::optional<std::string> text;
    {
        std::lock_guard lock(m_mutex);
        text = m_keptForRead ? std::move(*m_keptForRead) : leftTextLocked();
        m_keptForRead.reset();
        m_readExpected = false;
    }
    Left left;
    if (!text)
        return left;

    // Each record is looked up by its photo in a table: the file may hold hundreds of thousands of lines.
    std::vector<std::string> order;
    std::unordered_map<std::string, size_t> queuedAt;
    std::unordered_map<std::string, std::string> handed;
    size_t unknown = 0;
    std::string_view firstUnknown;
    const std::string_view all(*text);
    for (size_t start = 0, end; (end = all.find('\n', start)) != std::string_view::npos; start = end + 1) {
        // What follows the last newline was cut short by the end of the process.
        const std::string_view line = all.substr(start, end - start);
        if (std::optional<RunRecord> run = runRecord(line)) {
            left.runAfterGroup = run->newestGroup;
            left.runJoinedAfter = std::move(run->joinedAfter);
        } else if (line.starts_with("+ ")) {
            std::string photo(line.substr(2));
            left.done.erase(photo);
            if (queuedAt.try_emplace(photo, order.size()).second)
                order.push_back(std::move(photo));
        } else if (const size_t space = line.find(' ', 2); line.starts_with("> ") && space != std::string_view::npos) {
            handed[std::string(line.substr(space + 1))] = std::string(line.substr(2, space - 2));
        } else if (line.starts_with("- ")) {
            left.done.emplace(line.substr(2));
        } else if (unknown++ == 0) {
            firstUnknown = line.substr(0, shownLineLength);
        }
    }
    if (unknown > 0)
        zlog::warning("the unfinished auto-save has ", unknown, unknown == 1 ? " line" : " lines",
                      " it does not know, passed over (the first: \"", firstUnknown, "\")");
    for (const std::string& photo : order)
        if (!left.done.count(photo))
            left.queued.emplace_back(photo);
    for (auto& [photo, asset] : handed)
        if (queuedAt.count(photo) && !left.done.count(photo))
            left.handedAs.emplace(photo, std::move(asset));
    return left;
}
