/*
 * Carries out a script's `file` command. The argument's words name a change and a path under home/
 * or library/; resolve turns that path into one inside paths::home() or paths::photoLibrary(), and
 * change then alters the file there with std::filesystem and the files and beneath helpers.
 * Malformed words and bad paths are refused before anything on disk is touched. Content is written
 * through writeBytes, reads are capped at kLargestChanged, and a failure comes back as a Result
 * error naming the file and the system's message.
 */
#include "tools/zentrix/ScriptFiles.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"

namespace fs = std::filesystem;

namespace scriptfiles {

namespace {

// The largest file a script changes: the library's bookkeeping and a photo's records are far smaller.
constexpr uint64_t kLargestChanged = uint64_t(64) << 20;

// Normalizing first folds "a/./b" and "a/x/../b" away, so "home/x/../Library/f" becomes
// home()/Library/f. A ".." left over can only lead the path, where the first element then matches
// neither root, as an absolute path's "/" does, and both end in the root.empty() error.
Result<fs::path> resolve(const std::string& where)
{
    const fs::path named = fs::path(where).lexically_normal();
    auto part = named.begin();
    if (part == named.end())
        return makeError("a file to change is named from home/ or library/");
    const fs::path root = *part == "home" ? paths::home() : *part == "library" ? paths::photoLibrary() : fs::path();
    fs::path rest;
    for (++part; part != named.end(); ++part) {
        if (*part == ".." || *part == ".")
            return makeError(where + " leaves the home and the photo library");
        rest /= *part;
    }
    // "home" alone leaves rest empty, so a change never applies to the home or library folder
    // itself.
    if (root.empty() || rest.empty())
        return makeError(where + " names no file below home/ or library/");
    return root / rest;
}

Result<void> writeBytes(const fs::path& file, const std::vector<uint8_t>& bytes)
{
    return files::writeAtomically(file, bytes);
}

}

Result<void> change(const std::string& argument)
{
    std::istringstream words(argument);
    std::string how, where, to;
    words >> how >> where >> to;
    if (how.empty() || where.empty())
        return makeError("file needs a change (cut, empty, remove, folder, link, rename, copy) and a file");
    Result<fs::path> file = resolve(where);
    if (!file)
        return file.error();
    std::error_code error;
    if (how == "cut") {
        Result<std::vector<uint8_t>> bytes = files::readFile(*file, kLargestChanged);
        if (!bytes)
            return bytes.error();
        // The last line starts after the end of the line before it; a last line's own end is not part of it.
        auto end = bytes->end();
        if (end != bytes->begin() && *(end - 1) == '\n')
            --end;
        // With "ab\ncdef\n" the search back starts before the final newline and finds the one at
        // index 2, so start is 3; the last line "cdef" has 4 bytes and the file is kept to 3 + 2 =
        // 5 bytes, "ab\ncd". With no newline start is the beginning and a one-line file is halved;
        // an empty file stays empty.
        const auto start = std::find(std::make_reverse_iterator(end), bytes->rend(), '\n').base();
        bytes->resize(size_t(start - bytes->begin()) + size_t(end - start) / 2);
        return writeBytes(*file, *bytes);
    }
    if (how == "empty")
        return writeBytes(*file, {});
    if (how == "remove") {
        fs::remove(*file, error);
    } else if (how == "folder") {
        // The file is removed first so create_directories can put a folder at the same path; the
        // small file inside keeps the folder from being empty.
        fs::remove(*file, error);
        if (!error)
            fs::create_directories(*file, error);
        if (!error)
            return writeBytes(*file / "in-the-way.txt", {'x', '\n'});
    } else if (how == "link") {
        // With HOME unset or empty the outside file goes to /tmp; it is written only when absent,
        // so an existing notes.txt is linked to as it is.
        const char* user = std::getenv("HOME");
        const fs::path outside = fs::path(user && *user ? user : "/tmp") / "notes.txt";
        if (!fs::exists(outside, error)) {
            const std::string notes = "A person's notes, outside the application's folders.\n";
            if (auto written = writeBytes(outside, std::vector<uint8_t>(notes.begin(), notes.end())); !written)
                return written;
        }
        // Removing first is needed because create_symlink fails on a path that already exists.
        fs::remove(*file, error);
        if (!error)
            fs::create_symlink(outside, *file, error);
    } else if (how == "rename" || how == "copy") {
        if (to.empty())
            return makeError("file " + how + " needs where the file goes");
        Result<fs::path> target = resolve(to);
        if (!target)
            return target.error();
        if (how == "rename")
            return beneath::rename(*file, *target, beneath::Replace::No);
        // Only the bytes read are written to the target, so nothing else of the file, such as its
        // extended attributes, reaches the copy.
        Result<std::vector<uint8_t>> bytes = files::readFile(*file, kLargestChanged);
        if (!bytes)
            return bytes.error();
        return writeBytes(*target, *bytes);
    } else {
        return makeError("file: no change \"" + how + "\" (cut, empty, remove, folder, link, rename, copy)");
    }
    // Only remove, folder and link fall through to here, each leaving its std::filesystem failure,
    // if any, in error.
    if (error)
        return makeError("cannot " + how + " " + file->string() + ": " + error.message());
    return {};
}

}
