#pragma once
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Result.h"

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// The one way to touch a file beneath the application's home or the photo library (the roots). Such a path is
// reached from its root down by descriptors, following no symbolic link on the way, its last name included
// (openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS, else a walk of folders each opened with O_NOFOLLOW from the
// one above it): whoever put a link there, nothing it points to is read, written, moved, chmodded or removed. A
// link met is refused with ELOOP and a message naming it, which the log tells once per path.
//
// A root itself is taken as the user gave it, a link included: that is the user's choice. A path in neither root
// is the user's or the system's (a bundle, a script, a test's own folder) and is taken as any program would, its
// links followed, except where an operation says otherwise.
namespace beneath {

// What a walk does about a folder on the way that is not there.
enum class Missing {
    Fail,   // ENOENT
    Make,   // made (0755); a link or a file in a folder's place is still refused
    // Made; a link or a file in the place of one of the application's own folders is renamed aside in its folder
    // (as "<name>.set-aside", what a link points to untouched, nothing removed), told once, and the folder made.
    MakeOwn,
};

// The folder holding an entry, open, and the entry's name in it: where an operation's last step acts.
struct Place {
    files::FileDescriptor folder;
    std::string name;             // never empty, ".", or ".."
    std::filesystem::path path;   // the whole path, for messages
    bool confined = false;        // beneath a root: the entry itself is never followed either
};

// What the log tells, once, after the path of a link it met.
inline constexpr char kLinkLeftAlone[] =
    " is a symbolic link: left alone, nothing it points to read or written (the application follows no link out of "
    "its folders)";

// The error for a symbolic link met at `path` where a folder or a file of the application's should be: ELOOP, with
// a message naming it, told in the log the first time only.
Error refuseLink(const std::filesystem::path& path);

// Renames the link at `place` aside in its folder ("<name>.set-aside", "-2"… when taken, never replacing anything),
// told once: a link where the application writes a file of its own, which it neither follows nor deletes.
Result<void> setAsideLink(const Place& place);

// The same for whatever stands as the entry `name` of the folder open as `folder` where the application keeps a file
// of its own and cannot use it (a link, a file with a second name, a folder), `what` saying what it is ("a symbolic
// link", "a file with a second name (a hard link)"); `path` names it.
Result<void> setAsideEntry(int folder, const std::string& name, const std::filesystem::path& path, const char* what);

// What the log says, after the path, of a file of the application's that turned out to have a second name.
inline constexpr char kSecondName[] = "a file with a second name (a hard link)";

// The folder holding `path`, opened as above (the folders missing on the way met as `missing` says).
Result<Place> placeOf(const std::filesystem::path& path, Missing missing = Missing::Fail);

// The folder `path`, opened (O_RDONLY | O_DIRECTORY) as above.
Result<files::FileDescriptor> openFolder(const std::filesystem::path& path, Missing missing = Missing::Fail);

// Makes `path` and the folders it needs; a link on the way is refused.
Result<void> makeFolders(const std::filesystem::path& path);
// Makes `path` and the folders it needs, as one of the application's own: a link or a file in a folder's place
// beneath the root is set aside (Missing::MakeOwn).
Result<void> makeOwnFolder(const std::filesystem::path& path);
// Makes the one folder `path` (its parent must be there), failing with EEXIST when something has that name.
Result<void> makeFolder(const std::filesystem::path& path, mode_t mode = 0755);

// Opens the file at `path` with `flags` (O_CLOEXEC and O_NOCTTY added, and O_NOFOLLOW beneath a root); `mode` is a
// new file's.
Result<files::FileDescriptor> open(const std::filesystem::path& path, int flags, mode_t mode = 0644);

// What `path` itself is (a link is told as a link): ENOENT when missing.
Result<struct stat> status(const std::filesystem::path& path);

// True when something (a link included) has the name `path`.
bool exists(const std::filesystem::path& path);

enum class Replace { Yes, No };
// Renames `from` to `to` (a link renamed is the link itself); with Replace::No an existing `to` fails with EEXIST
// and both stay as they were.
Result<void> rename(const std::filesystem::path& from, const std::filesystem::path& to, Replace replace);

// Gives the file `existing` (not followed, when a link) the second name `added`, which must not exist (EEXIST).
Result<void> link(const std::filesystem::path& existing, const std::filesystem::path& added);

// Removes the one entry `path`: a file, or an empty folder; a link there is set aside beneath a root (as
// setAsideLink), removed itself elsewhere. A missing one is no error.
Result<void> remove(const std::filesystem::path& path);

// Removes `path` and everything under it by descriptors, never following a link: a link met is removed itself. A
// missing one is no error. Entries that writers add or drop meanwhile are worth another pass.
Result<void> removeTree(const std::filesystem::path& path);

// The same for the entry `name` of the folder open as `folder`; `path` is for messages.
Result<void> removeTreeIn(int folder, const std::string& name, const std::filesystem::path& path);

// Removes the file or folder `path`, everything under it included, all or nothing for whoever looks at its name:
// first renamed in one step to a hidden name beside it (".<name>.erased", with "-2"… when taken), which readers that
// pass over hidden entries never list and finishErasing() knows, and that rename made lasting; then removed as
// removeTree() removes. A process killed at any moment leaves it whole under its own name or, all of it, under the
// erased name. A missing one is no error; a link there is set aside as remove() does. Once renamed it is erased: a
// removal that fails then is logged and left to finishErasing().
Result<void> erase(const std::filesystem::path& path);

// Removes what erases cut short left in the folder `folder` (entries under an erased name, never a link); answers
// the names of those it removed (one that cannot be removed is logged and left for the next time).
Result<std::vector<std::string>> finishErasing(const std::filesystem::path& folder);

// Whether `name` is one that erase() gives what it is removing.
bool isErasedName(const std::string& name);

// Tests: called before each step of an erase (its rename, then each removal), with the path the step acts on.
void setEraseStepHookForTesting(std::function<void(const std::filesystem::path& step)> hook);

// Sets the mode of `path` (never through a link beneath a root).
Result<void> chmod(const std::filesystem::path& path, mode_t mode);

struct Entry {
    std::string name;
    mode_t type = 0;   // S_IFMT bits of the entry itself: a link is a link

    bool isFolder() const { return S_ISDIR(type); }
    bool isLink() const { return S_ISLNK(type); }
    bool isRegularFile() const { return S_ISREG(type); }
};
// The entries of the folder `path` ("." and ".." left out), in no particular order, each of the kind the folder notes
// for it (looked at where the file system notes none); an entry gone meanwhile is left out.
Result<std::vector<Entry>> list(const std::filesystem::path& path);
// The same, of a folder already open.
Result<std::vector<Entry>> listOpen(int folder, const std::filesystem::path& path);

}
