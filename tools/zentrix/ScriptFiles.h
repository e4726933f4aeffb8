#pragma once
#include <string>

#include "platform/foundation/Result.h"

// What something outside the application does to a file of its home or photo library, for a script: a disk fault, a
// sync tool or a person's hand. `argument` is "<change> <where> [<to>]", `where` and `to` named from the home
// ("home/Library/photos/0001/0001/library.dt") or the photo library ("library/.library-additions"), never above
// them. The changes:
//   cut      the file's last line is cut in half
//   empty    the file is emptied
//   remove   the file goes
//   folder   a folder holding a file takes the file's place
//   link     a link to a person's file outside takes the file's place
//   rename   the file is renamed by hand to `to` (never over another), as a file manager renames it (its extended
//            attributes go with it)
//   copy     the file is copied by hand to `to`, as a file manager copies it (its extended attributes left behind)
namespace scriptfiles {

Result<void> change(const std::string& argument);

}
