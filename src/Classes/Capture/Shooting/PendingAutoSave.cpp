#include "src/Classes/Capture/Shooting/PendingAutoSave.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <unistd.h>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"

namespace fs = std::filesystem;

namespace {

// Some hundred bytes a photo: far more photos than a run of the camera can take.
constexpr uint64_t largestFileBytes = uint64_t(16) << 20;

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
    // Never waits on a pipe put in the file's place (no reader: the open fails at once).
    const int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    // One write a record: a process killed meanwhile leaves the line whole or cut short, never mixed.
    const ssize_t written = fd < 0 ? -1 : ::write(fd, line.data(), line.size());
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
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
    if (photos.empty()) {
        std::error_code error;
        if (!fs::remove(m_file, error) && error)
            zlog::error("the list of photos to auto-save cannot be removed: ", error.message());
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

PendingAutoSave::Left PendingAutoSave::read() const
{
    std::lock_guard lock(m_mutex);
    Left left;
    if (m_file.empty())
        return left;
    std::error_code missing;
    if (!fs::exists(m_file, missing))
        return left;
    Result<std::vector<uint8_t>> bytes = files::readFile(m_file, largestFileBytes);
    if (!bytes) {
        zlog::error("the unfinished auto-save cannot be read: ", bytes.error().message);
        return left;
    }
    std::set<fs::path>& done = left.done;
    std::istringstream lines(std::string(bytes->begin(), bytes->end()));
    std::string line;
    while (std::getline(lines, line)) {
        if (lines.eof())
            break;   // no newline: cut short
        if (line.rfind("run ", 0) == 0) {
            std::istringstream numbers(line.substr(4));
            int group = 0, photo = 0;
            numbers >> group;
            left.runAfterGroup = group;
            left.runJoinedAfter.clear();
            while (numbers >> group >> photo)
                left.runJoinedAfter[group] = photo;
        } else if (line.rfind("+ ", 0) == 0) {
            const fs::path photo = line.substr(2);
            done.erase(photo);
            if (std::find(left.queued.begin(), left.queued.end(), photo) == left.queued.end())
                left.queued.push_back(photo);
        } else if (line.rfind("> ", 0) == 0) {
            const size_t space = line.find(' ', 2);
            if (space != std::string::npos)
                left.handedAs[line.substr(space + 1)] = line.substr(2, space - 2);
        } else if (line.rfind("- ", 0) == 0) {
            done.insert(line.substr(2));
        } else {
            zlog::warning("the unfinished auto-save has a line it does not know: ", line);
        }
    }
    std::erase_if(left.queued, [&](const fs::path& photo) { return done.count(photo) > 0; });
    std::erase_if(left.handedAs, [&](const auto& handed) {
        return std::find(left.queued.begin(), left.queued.end(), handed.first) == left.queued.end();
    });
    return left;
}
