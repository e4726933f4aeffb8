#pragma once
#include <optional>
#include <string>

// Path-string helpers in the platform's convention that the data folders live under the "/private" root.
namespace NSStringExt {

// The path itself when it begins with "/private", else the path under "/private" ("var/x" and "/var/x"
// both give "/private/var/x").
std::string stringByAddingPrivateRoot(const std::string& path);

// `path` relative to the folder that holds the file `base`, both taken under the "/private" root and
// normalised first: "/var/a/b.mov" against "/var/x/f.mov" gives "../a/b.mov".
std::string stringWithPathRelativeTo(const std::string& path, const std::string& base);

// The absolute path that `path` names within `baseFolder` (under the "/private" root): joined, then ".." and
// "." resolved lexically. nullopt when the result would lie outside the base folder.
std::optional<std::string> stringWithFullPathRelativeTo(const std::string& path, const std::string& baseFolder);

}
