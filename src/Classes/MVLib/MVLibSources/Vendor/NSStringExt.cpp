/*
 * Implements the "/private" path helpers on lists of components rather than on strings:
 * components() splits a path, normalised() resolves "." and ".." lexically, and joined() rebuilds
 * the string. Both relative-path helpers put their base folder, and any absolute path, under
 * "/private" through privateComponents, so paths given with and without the prefix compare equal.
 * Nothing here touches the file system.
 */
#include "src/Classes/MVLib/MVLibSources/Vendor/NSStringExt.h"

#include <algorithm>
#include <vector>

namespace NSStringExt {

namespace {

constexpr std::string_view privateRoot = "/private";

// Path components; an absolute path's first component is "/". Empty components (repeated or trailing
// separators) are dropped.
std::vector<std::string> components(const std::string& path)
{
    std::vector<std::string> parts;
    if (path.starts_with('/'))
        parts.emplace_back("/");
    size_t start = 0;
    // The <= lets the last component through when there is no trailing '/'. For "/a//b" the parts
    // are "/", then "a", an empty piece that is skipped, then "b"; start reaches 6 and the loop
    // stops, giving {"/", "a", "b"}.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Resolves "." and ".." lexically; ".." above the root of an absolute path stays at the root, and leading
// ".." of a relative path are kept.
std::vector<std::string> normalised(const std::vector<std::string>& parts)
{
    std::vector<std::string> out;
    const bool absolute = !parts.empty() && parts.front() == "/";
    for (const std::string& part : parts) {
        if (part == ".")
            continue;
        if (part == "..") {
            // Only a real name is popped, never "/" or an earlier "..". So {"/", "..", "a"} gives
            // {"/", "a"}, and {"..", "..", "b"} keeps both "..".
            if (!out.empty() && out.back() != ".." && out.back() != "/") {
                out.pop_back();
                continue;
            }
            if (absolute)
                continue;
        }
        out.push_back(part);
    }
    return out;
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string path;
    for (const std::string& part : parts) {
        // No separator is added after the root "/", so {"/", "a", "b"} gives "/a/b", and an empty
        // list gives "".
        if (!path.empty() && path.back() != '/')
            path += '/';
        path += part;
    }
    return path;
}

std::vector<std::string> privateComponents(const std::string& path)
{
    return normalised(components(stringByAddingPrivateRoot(path)));
}

}

std::string stringByAddingPrivateRoot(const std::string& path)
{
    if (path.starts_with(privateRoot))
        return path;
    std::vector<std::string> parts = components(path);
    if (!parts.empty() && parts.front() == "/")
        parts.erase(parts.begin());
    // The leading root is dropped first, so "/var/x" becomes {"/", "private", "var", "x"} and not
    // a second root after "private".
    parts.insert(parts.begin(), {"/", std::string(privateRoot.substr(1))});
    return joined(parts);
}

std::string stringWithPathRelativeTo(const std::string& path, const std::string& base)
{
    const std::vector<std::string> target = privateComponents(path);
    std::vector<std::string> folder = privateComponents(base);
    if (folder.size() > 1)
        folder.pop_back();   // the base names a file; keep the root of a bare "/"

    auto shared = std::mismatch(target.begin(), target.end(), folder.begin(), folder.end());
    const size_t common = size_t(shared.first - target.begin());

    // One ".." is added for each folder component past the shared prefix. For "/var/a/b.mov"
    // against "/var/x/f.mov", the target is {"/","private","var","a","b.mov"} and the folder is
    // {"/","private","var","x"}. The common prefix is 3, which gives {"..","a","b.mov"}.
    std::vector<std::string> relative(folder.size() - common, "..");
    relative.insert(relative.end(), target.begin() + ptrdiff_t(common), target.end());
    return joined(relative);
}

std::optional<std::string> stringWithFullPathRelativeTo(const std::string& path, const std::string& baseFolder)
{
    const std::vector<std::string> folder = privateComponents(baseFolder);
    std::vector<std::string> full;
    if (path.starts_with('/')) {
        full = privateComponents(path);
    } else {
        full = folder;
        std::vector<std::string> relative = components(path);
        full.insert(full.end(), relative.begin(), relative.end());
        // Normalising after joining lets a leading ".." climb out of the base folder, and the
        // check below then catches it.
        full = normalised(full);
    }
    if (full.size() < folder.size() || !std::equal(folder.begin(), folder.end(), full.begin()))
        return std::nullopt;
    return joined(full);
}

}
