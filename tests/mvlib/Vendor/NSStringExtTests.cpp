/*
 * Table-driven checks of three path helpers: adding the /private root, expressing one path
 * relative to another's folder, and joining a relative path onto a folder while refusing any
 * result outside that folder. Each case prints its inputs on failure.
 */
#include "src/Classes/MVLib/MVLibSources/Vendor/NSStringExt.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace nsstringexttests {

using namespace NSStringExt;

TEST(NSStringExt, AddingPrivateRootTestsOnlyTheBeginning)
{
    struct Case {
        const char* path;
        const char* expected;
    };
    // A path already starting with /private is left as it is, even when that prefix runs into a
    // longer name; otherwise repeated and trailing slashes collapse and the root goes in front, so
    // an empty path becomes /private alone.
    for (auto [path, expected] : std::initializer_list<Case>{{"/private/var/x", "/private/var/x"},
                                                             {"/privatefoo", "/privatefoo"},
                                                             {"/var/x", "/private/var/x"},
                                                             {"var/x", "/private/var/x"},
                                                             {"//var//x/", "/private/var/x"},
                                                             {"", "/private"}}) {
        EXPECT_EQ(stringByAddingPrivateRoot(path), expected) << path;
    }
}

TEST(NSStringExt, PathRelativeToTheFolderOfTheBase)
{
    struct Case {
        const char* path;
        const char* base;
        const char* expected;
    };
    // Both sides gain the root and lose . and .. before comparing, and the relative path is
    // counted from the folder holding the base file, here /private/var/x for f.mov.
    for (auto [path, base, expected] : std::initializer_list<Case>{
             {"/private/var/a/b.mov", "/private/var/x/f.mov", "../a/b.mov"},
             {"/private/var/x/c/d.mov", "/private/var/x/f.mov", "c/d.mov"},
             {"/var/x/c/d.mov", "/private/var/x/f.mov", "c/d.mov"},           // one side without the root
             {"/private/var/x/f.mov/g", "/private/var/x/f.mov", "f.mov/g"},   // the base's file name is no folder
             {"/private/var/x/f.mov", "/private/var/x/f.mov", "f.mov"},
             {"/private/var/x/y/../c.mov", "/private/var/x/./f.mov", "c.mov"},
             {"/private/tmp/a.mov", "/private/var/x/y/f.mov", "../../../tmp/a.mov"}}) {
        EXPECT_EQ(stringWithPathRelativeTo(path, base), expected) << path << " against " << base;
    }
}

TEST(NSStringExt, FullPathStaysWithinTheBaseFolder)
{
    struct Case {
        const char* path;
        const char* folder;
        std::optional<std::string> expected;
    };
    // The folder is normalised too, so /private/var/x/../y becomes /private/var/y; an absolute
    // path is accepted only when it lies inside the folder, and an empty path gives the folder
    // itself.
    for (const auto& [path, folder, expected] : std::initializer_list<Case>{
             {"b.mov", "/private/var/x", "/private/var/x/b.mov"},
             {"b.mov", "/var/x", "/private/var/x/b.mov"},
             {"c/d.mov", "/private/var/x/", "/private/var/x/c/d.mov"},
             {"a/../b.mov", "/private/var/x", "/private/var/x/b.mov"},
             {"a/./c/../../b.mov", "/private/var/x", "/private/var/x/b.mov"},
             {"a/b/../../c/d.mov", "/private/var/x/../y", "/private/var/y/c/d.mov"},
             {"/private/var/x/c.mov", "/private/var/x", "/private/var/x/c.mov"},
             {"", "/private/var/x", "/private/var/x"},
             {"../x/b.mov", "/private/var/x", "/private/var/x/b.mov"},   // leaves and comes back
             // Anything that leaves the folder is refused.
             {"../a/b.mov", "/private/var/x", std::nullopt},
             {"a/../../b.mov", "/private/var/x", std::nullopt},
             {"../xy/b.mov", "/private/var/x", std::nullopt},
             {"/private/var/y/c.mov", "/private/var/x", std::nullopt},
             {"/etc/passwd", "/private/var/x", std::nullopt}}) {
        EXPECT_EQ(stringWithFullPathRelativeTo(path, folder), expected) << path << " in " << folder;
    }
}

}
