#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "OutsideFolder.h"
#include "platform/foundation/FileDescriptor.h"

// A folder tree the input crafts, as a person or a damaged disk could leave one in the home: files of any bytes,
// folders, links within the tree and to the person's folder outside it (OutsideFolder.h), named pipes, hard links
// to the person's files and files far larger than any reader's bound (holes, which cost nothing to make).
namespace fuzzsupport {

enum class EntryKind : uint8_t { File, Folder, Link, LinkOut, Pipe, Huge, HardLinkOut };
inline constexpr uint8_t kEntryKinds = 7;
inline constexpr off_t kHugeFileBytes = off_t(64) << 30;

struct Entry {
    std::filesystem::path path;   // below the tree's root
    EntryKind kind = EntryKind::File;
    // A file's bytes; what a link points to, below the tree's root (Link) or the outside folder (LinkOut), made its
    // target as it stands once built; the outside file a hard link is another name of.
    std::string content;
};

// The text as a path of plain names below a folder: empty, "." and ".." parts left out, at most six parts.
inline std::filesystem::path plainPath(std::string_view text)
{
    std::filesystem::path plain;
    int parts = 0;
    for (size_t start = 0; start <= text.size() && parts < 6;) {
        const size_t end = std::min(text.find('/', start), text.size());
        const std::string_view part = text.substr(start, end - start);
        if (!part.empty() && part != "." && part != ".." && part.find('\0') == std::string_view::npos) {
            plain /= std::string(part);
            ++parts;
        }
        start = end + 1;
    }
    return plain;
}

// The input as entries: for each a byte of its kind, a byte of its path's length and the path ("/" between its
// parts), two bytes (big-endian) of its content's length and the content. An entry the input cuts short is none.
inline std::vector<Entry> readEntries(std::span<const uint8_t> input, size_t most = 48)
{
    std::vector<Entry> entries;
    size_t at = 0;
    while (entries.size() < most && at + 2 <= input.size()) {
        const auto kind = EntryKind(input[at] % kEntryKinds);
        const size_t pathSize = input[at + 1];
        if (at + 2 + pathSize + 2 > input.size())
            break;
        const std::string_view pathText(reinterpret_cast<const char*>(input.data() + at + 2), pathSize);
        at += 2 + pathSize;
        const size_t contentSize = std::min<size_t>(size_t(input[at]) << 8 | input[at + 1], input.size() - at - 2);
        std::string content(reinterpret_cast<const char*>(input.data() + at + 2), contentSize);
        at += 2 + contentSize;
        if (std::filesystem::path path = plainPath(pathText); !path.empty())
            entries.push_back({std::move(path), kind, std::move(content)});
    }
    return entries;
}

// One stored file as the input of a harness of one file makes it: the input's first byte picks what stands at `path`
// (a file, a folder, a link, a named pipe...), the rest is its content.
inline Entry storedFile(const std::filesystem::path& path, std::span<const uint8_t> input)
{
    if (input.empty())
        return {path, EntryKind::File, {}};
    return {path, EntryKind(input[0] % kEntryKinds),
            std::string(reinterpret_cast<const char*>(input.data() + 1), input.size() - 1)};
}

// The input storedFile reads as a file holding `bytes`.
inline plist::Data storedFileInput(std::span<const uint8_t> bytes)
{
    plist::Data input{uint8_t(EntryKind::File)};
    input.insert(input.end(), bytes.begin(), bytes.end());
    return input;
}

// The input readEntries reads as the entries.
inline plist::Data writeEntries(const std::vector<Entry>& entries)
{
    plist::Data input;
    for (const Entry& entry : entries) {
        const std::string path = entry.path.generic_string();
        input.push_back(uint8_t(entry.kind));
        input.push_back(uint8_t(path.size()));
        input.insert(input.end(), path.begin(), path.end());
        input.push_back(uint8_t(entry.content.size() >> 8));
        input.push_back(uint8_t(entry.content.size()));
        input.insert(input.end(), entry.content.begin(), entry.content.end());
    }
    return input;
}

// The entries of a folder the project's writers made (files, folders and links within it), for seeds.
inline std::vector<Entry> entriesOfFolder(const std::filesystem::path& folder)
{
    std::vector<Entry> entries;
    for (const auto& each : std::filesystem::recursive_directory_iterator(folder)) {
        const std::filesystem::path path = each.path().lexically_relative(folder);
        if (each.is_symlink()) {
            entries.push_back({path, EntryKind::Link, std::filesystem::read_symlink(each.path()).string()});
        } else if (each.is_directory()) {
            entries.push_back({path, EntryKind::Folder, {}});
        } else {
            auto bytes = files::readFile(each.path(), 1 << 16);
            entries.push_back({path, EntryKind::File, bytes ? std::string(bytes->begin(), bytes->end()) : ""});
        }
    }
    return entries;
}

namespace tree {

// Makes one entry named `name` in the folder open as `folder`; whether it was made.
inline bool make(int folder, const std::string& name, Entry& entry, int depth)
{
    OutsideFolder& outside = OutsideFolder::shared();
    switch (entry.kind) {
    case EntryKind::File:
    case EntryKind::Huge: {
        files::FileDescriptor file(
            ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (file.get() < 0)
            return false;
        if (entry.kind == EntryKind::Huge) {
            entry.content.clear();
            return ::ftruncate(file.get(), kHugeFileBytes) == 0;
        }
        return ::write(file.get(), entry.content.data(), entry.content.size()) == ssize_t(entry.content.size());
    }
    case EntryKind::Folder: return ::mkdirat(folder, name.c_str(), 0755) == 0;
    case EntryKind::Link:
    case EntryKind::LinkOut: {
        std::filesystem::path target;
        if (entry.kind == EntryKind::LinkOut) {
            target = outside.folder() / plainPath(entry.content);
        } else {
            for (int up = 0; up < depth; ++up)
                target /= "..";
            target /= plainPath(entry.content);
            if (target.empty())
                target = ".";
        }
        entry.content = target.string();
        return ::symlinkat(entry.content.c_str(), folder, name.c_str()) == 0;
    }
    case EntryKind::Pipe: return ::mkfifoat(folder, name.c_str(), 0644) == 0;
    case EntryKind::HardLinkOut:
        entry.content = outside.file(entry.content).string();
        return ::linkat(AT_FDCWD, entry.content.c_str(), folder, name.c_str(), 0) == 0;
    }
    return false;
}

}

// Makes the entries under `root` (made afresh, a folder of the harness's own), never through a link nor over an
// entry made before: one whose folder is no folder, or whose name is taken, is left out. Answers what was made, the
// folders made on the way included, in the order made (a link's content its target).
inline std::vector<Entry> buildTree(const std::filesystem::path& root, const std::vector<Entry>& entries)
{
    std::error_code error;
    std::filesystem::remove_all(root, error);
    std::filesystem::create_directories(root);
    const files::FileDescriptor top(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    FUZZ_CHECK(top.get() >= 0, "the tree's root cannot be opened");
    std::vector<Entry> made;
    for (Entry entry : entries) {
        files::FileDescriptor folder(::dup(top.get()));
        std::filesystem::path reached;
        int depth = 0;
        bool reachable = true;
        for (auto part = entry.path.begin(); reachable && std::next(part) != entry.path.end(); ++part, ++depth) {
            reached /= *part;
            if (::mkdirat(folder.get(), part->c_str(), 0755) == 0)
                made.push_back({reached, EntryKind::Folder, {}});
            folder = files::FileDescriptor(
                ::openat(folder.get(), part->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            reachable = folder.get() >= 0;
        }
        if (reachable && tree::make(folder.get(), entry.path.filename().string(), entry, depth))
            made.push_back(std::move(entry));
    }
    return made;
}

// What became of an entry buildTree made: empty when it is there as made (a file with its bytes, a link with its
// target, a hard link still the outside file's other name), else in words.
inline std::string changed(const std::filesystem::path& root, const Entry& entry)
{
    const std::filesystem::path path = root / entry.path;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return path.string() + " is gone";
    switch (entry.kind) {
    case EntryKind::File: {
        if (!S_ISREG(status.st_mode))
            return path.string() + " is no longer a file";
        const files::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        std::string bytes(entry.content.size() + 1, '\0');
        const ssize_t got = file.get() < 0 ? -1 : ::read(file.get(), bytes.data(), bytes.size());
        return got == ssize_t(entry.content.size()) && bytes.compare(0, size_t(got), entry.content) == 0
            ? ""
            : path.string() + " was written";
    }
    case EntryKind::Huge:
        return S_ISREG(status.st_mode) && status.st_size == kHugeFileBytes ? "" : path.string() + " was written";
    case EntryKind::Folder: return S_ISDIR(status.st_mode) ? "" : path.string() + " is no longer a folder";
    case EntryKind::Link:
    case EntryKind::LinkOut: {
        std::error_code error;
        return S_ISLNK(status.st_mode) && std::filesystem::read_symlink(path, error).string() == entry.content
            ? ""
            : path.string() + " is no longer the link it was";
    }
    case EntryKind::Pipe: return S_ISFIFO(status.st_mode) ? "" : path.string() + " is no longer a named pipe";
    case EntryKind::HardLinkOut: {
        struct stat outside {};
        return ::lstat(entry.content.c_str(), &outside) == 0 && outside.st_ino == status.st_ino
            ? ""
            : path.string() + " is no longer the outside file's other name";
    }
    }
    return {};
}

}
