#pragma once
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The auto-save's record on disk of what it still has to save, so that a process killed or ended mid-run or
// mid-save leaves the next start enough to save each photo once: not lost, and not saved a second time.
//
// A text file, one record a line, appended as things happen (a whole file is rewritten, atomically, only when
// a save starts or resumes, which drops the records of what is done):
//   "run <N> [<G> <P> ...]"       a run began with auto-save on: its photos are in the store's groups after N,
//                                 and, for a run that joins a group it finds, in each group G numbered after P
//   "+ <photo>"                   a photo (its "p.im" path) is queued
//   "> <localIdentifier> <photo>" the photo was handed to the photo library as that asset, before the library
//                                 wrote anything of it
//   "- <photo>"                   the photo is done with (saved, failed or skipped)
// A line cut short by the end of the process is ignored, and so is a line of no kind above (told once, with their
// count). Any thread.
class PendingAutoSave {
public:
    // An empty path keeps nothing.
    explicit PendingAutoSave(std::filesystem::path file) : m_file(std::move(file)) {}

    // `lastPhotos`: each group a joining run may add to, with its last photo number then.
    void runStarted(int newestGroup, const std::map<int, int>& lastPhotos = {});
    void queued(const std::filesystem::path& photo);
    void handed(const std::filesystem::path& photo, const std::string& localIdentifier);
    void done(const std::filesystem::path& photo);
    // The file anew: the photos in order (the first may be on its way to the library, its hand-over kept);
    // none removes the file.
    void rewrite(const std::vector<std::filesystem::path>& photos);

    // What the last process left, photos by their paths' text.
    struct Left {
        std::vector<std::filesystem::path> queued;               // not done, in the order queued
        std::unordered_map<std::string, std::string> handedAs;   // of those, the ones handed over, as which asset
        std::optional<int> runAfterGroup;                        // a run that never came to its save
        std::map<int, int> runJoinedAfter;                       // its groups found: their last photo then
        std::unordered_set<std::string> done;                    // given up or saved: never taken up again
    };
    // A read() will come from another queue: until it has, the first record written keeps the file as the last
    // process left it for the read, which then sees nothing of this process's.
    void expectRead();
    // In time linear in the file's length.
    Left read();

private:
    void append(const std::string& line);
    // The file's text as the last process left it, kept for an expected read before anything is written.
    void keepForReadLocked();
    std::optional<std::string> leftTextLocked() const;

    const std::filesystem::path m_file;
    mutable std::mutex m_mutex;   // one writer at a time, so that a rewrite never loses an appended line
    std::map<std::filesystem::path, std::string> m_handedAs;   // handed over and not yet done
    bool m_readExpected = false;
    std::optional<std::optional<std::string>> m_keptForRead;   // set: read before this process wrote; none: no file
};
