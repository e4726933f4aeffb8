#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>

// What a folder tree holds, entry by entry: each path below it with its kind, mode, size, modification time and,
// for a file, its bytes; links are recorded as links (their target), never followed. Two snapshots compare equal
// when nothing in the tree was read into a new place, written, moved, chmodded or removed.
inline std::map<std::string, std::string> treeSnapshot(const std::filesystem::path& root)
{
    std::map<std::string, std::string> entries;
    auto record = [&](const std::filesystem::path& path) {
        struct stat status;
        if (::lstat(path.c_str(), &status) != 0)
            return;
        std::ostringstream line;
        line << std::oct << status.st_mode << std::dec << " " << status.st_size << " " << status.st_mtim.tv_sec << "."
             << status.st_mtim.tv_nsec;
        if (S_ISLNK(status.st_mode)) {
            line << " -> " << std::filesystem::read_symlink(path).string();
        } else if (S_ISREG(status.st_mode)) {
            std::ifstream file(path, std::ios::binary);
            line << " " << std::string(std::istreambuf_iterator<char>(file), {});
        }
        entries[path.lexically_relative(root.parent_path()).string()] = line.str();
    };
    record(root);
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        record(it->path());
    return entries;
}

// The paths below a folder, from it, links not followed: which entries a tree holds, whatever they hold.
inline std::set<std::filesystem::path> treePaths(const std::filesystem::path& root)
{
    std::set<std::filesystem::path> paths;
    for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(root))
        paths.insert(entry.path().lexically_relative(root));
    return paths;
}
