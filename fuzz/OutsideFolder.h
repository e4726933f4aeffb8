#pragma once
#include <array>
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FuzzSupport.h"
#include "platform/foundation/FileUtil.h"

namespace fuzzsupport {

// A person's folder beside the scratch home of a harness of stored folders (in fastScratchFolder(), on the home's file
// system, so that a hard link can name its files), made once a process: a few files of theirs, a folder shaped as the
// photo store's, a named pipe and an empty folder. A crafted home points links and hard links at it; nothing the
// application does may open, list, write, create, move, remove or change the modes of anything in it. Each folder of
// it is watched (inotify), and the kinds, modes, sizes and times of its entries are compared with what was made, so
// no file of it is read to check it.
class OutsideFolder {
public:
    static OutsideFolder& shared()
    {
        static OutsideFolder outside;
        return outside;
    }

    const std::filesystem::path& folder() const { return m_folder; }
    // The path of an entry of it for a crafted link: `name` when it names one of its files, else its notes.
    std::filesystem::path file(const std::string& name) const
    {
        for (const char* each : kFiles)
            if (name == each)
                return m_folder / each;
        return m_folder / kFiles[0];
    }

    // Drops what was seen so far: the harness's own building and clearing of its home (a hard link made or removed
    // there counts as the outside file's change of attributes, which the comparison below does not look at).
    void forget()
    {
        std::array<char, 4096> events;
        while (::read(m_watch, events.data(), events.size()) > 0) {}
    }

    // What was done to it since forget(), in words; empty when nothing was.
    std::string touched()
    {
        std::string seen;
        alignas(inotify_event) std::array<char, 4096> events;
        ssize_t got;
        while ((got = ::read(m_watch, events.data(), events.size())) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events.data() + at);
                if (seen.empty())
                    seen = describe(*event);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        if (!seen.empty())
            return seen;
        for (const auto& [path, made] : m_made) {
            struct stat now {};
            if (::lstat(path.c_str(), &now) != 0 || now.st_mode != made.st_mode || now.st_size != made.st_size
                || now.st_mtim.tv_sec != made.st_mtim.tv_sec || now.st_mtim.tv_nsec != made.st_mtim.tv_nsec)
                return path.string() + " outside the home changed (its kind, mode, size or time)";
        }
        return {};
    }

private:
    static constexpr const char* kFiles[] = {"notes.txt", "IMG_0030.JPG", "trip/0001/0001/notes.txt",
                                             "trip/0001/0001/p.im", "trip/0001/0001/live.mov"};
    static constexpr uint32_t kWatched = IN_ACCESS | IN_MODIFY | IN_CLOSE_WRITE | IN_OPEN | IN_MOVED_FROM | IN_MOVED_TO
        | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;

    OutsideFolder() : m_folder(fastScratchFolder() / "outside")
    {
        std::filesystem::create_directories(m_folder / "trip/0001/0001");
        std::filesystem::create_directories(m_folder / "empty");
        for (const char* name : kFiles)
            FUZZ_CHECK(files::writeAtomicallyUnflushed(m_folder / name,
                                                       std::string_view(name) == "IMG_0030.JPG"
                                                               || std::string_view(name).ends_with("p.im")
                                                           ? smallPhoto()
                                                           : plist::Data{'m', 'i', 'n', 'e', '\n'}),
                       "no outside file");
        FUZZ_CHECK(::mkfifo((m_folder / "pipe").c_str(), 0644) == 0, "no outside pipe");
        m_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        FUZZ_CHECK(m_watch >= 0, "no watch of the outside folder");
        for (const auto& each : std::filesystem::recursive_directory_iterator(m_folder))
            remember(each.path());
        remember(m_folder);
        for (const auto& [path, made] : m_made)
            if (S_ISDIR(made.st_mode)) {
                const int watch = ::inotify_add_watch(m_watch, path.c_str(), kWatched);
                FUZZ_CHECK(watch >= 0, "the outside folder cannot be watched");
                m_watched[watch] = path;
            }
    }

    void remember(const std::filesystem::path& path)
    {
        struct stat status {};
        FUZZ_CHECK(::lstat(path.c_str(), &status) == 0, "an outside entry is gone");
        m_made[path] = status;
    }

    std::string describe(const inotify_event& event) const
    {
        const auto folder = m_watched.find(event.wd);
        std::filesystem::path path = folder == m_watched.end() ? m_folder : folder->second;
        if (event.len > 0)
            path /= event.name;
        static const std::pair<uint32_t, const char*> kinds[] = {
            {IN_OPEN, "opened"},           {IN_ACCESS, "read"},       {IN_MODIFY, "written"},
            {IN_CLOSE_WRITE, "written"},   {IN_CREATE, "created"},    {IN_DELETE, "removed"},
            {IN_MOVED_FROM, "moved away"}, {IN_MOVED_TO, "moved in"}, {IN_DELETE_SELF, "removed"},
            {IN_MOVE_SELF, "moved"}};
        for (const auto& [mask, what] : kinds)
            if (event.mask & mask)
                return path.string() + " outside the home was " + what;
        return path.string() + " outside the home was touched";
    }

    std::filesystem::path m_folder;
    int m_watch = -1;
    std::map<int, std::filesystem::path> m_watched;
    std::map<std::filesystem::path, struct stat> m_made;
};

}
