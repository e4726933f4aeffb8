/*
 * Tests the order in which paths::photoLibrary() finds the photo library. It uses
 * ZENTRIX_PHOTO_LIBRARY as given, then XDG_PICTURES_DIR, then the pictures entry of user-dirs.dirs
 * under XDG_CONFIG_HOME or $HOME/.config, and finally $HOME/Pictures, with Zentrix appended to
 * every source but the first. ScopedEnvironment sets each variable for one case and restores it
 * afterwards, and setPhotoLibrary overrides the search entirely.
 */
#include "platform/foundation/Paths.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

namespace pathstests {

namespace fs = std::filesystem;

namespace {

// Sets (or, with nullopt, clears) an environment variable for the life of the object.
class ScopedEnvironment {
public:
    // The earlier value is copied before any change so the destructor can restore it; an empty
    // string value is set, not cleared.
    ScopedEnvironment(const char* name, std::optional<std::string> value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* m_name;
    std::optional<std::string> m_old;
};

}

using Paths = TempHome;

TEST_F(Paths, PhotoLibraryFollowsTheVariablesThenTheUsersPicturesFolder)
{
    // An empty path hands photoLibrary back to its search.
    paths::setPhotoLibrary({});   // the default, not the one the fixture gives
    fs::path user = home() / "user";
    fs::create_directories(user / ".config");
    std::ofstream(user / ".config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                      "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                      "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    fs::create_directories(home() / "config");
    std::ofstream(home() / "config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"/srv/pictures\"\n";

    struct Case {
        std::optional<std::string> library, pictures, configHome;
        bool withUserDirs;
        fs::path expected;
    };
    // Case three expands $HOME inside the file to user; case four reads /srv/pictures from the
    // folder XDG_CONFIG_HOME names; case five sets both variables empty, which count as unset, and
    // relies on the user-dirs file being removed.
    const Case cases[] = {
        {"/data/library", "/data/pictures", std::nullopt, true, "/data/library"},
        {std::nullopt, "/data/pictures", std::nullopt, true, "/data/pictures/Zentrix"},
        {std::nullopt, std::nullopt, std::nullopt, true, user / "Bilder/Zentrix"},
        {std::nullopt, std::nullopt, (home() / "config").string(), true, "/srv/pictures/Zentrix"},
        {"", "", std::nullopt, false, user / "Pictures/Zentrix"},
    };
    ScopedEnvironment homeVariable("HOME", user.string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // The removal is never undone, so it also holds for any case that follows; only the last
        // case asks for it.
        if (!c.withUserDirs)
            fs::remove(user / ".config/user-dirs.dirs");
        // These objects are declared inside the loop, so every variable returns to its earlier
        // state before the next case.
        ScopedEnvironment library("ZENTRIX_PHOTO_LIBRARY", c.library);
        ScopedEnvironment pictures("XDG_PICTURES_DIR", c.pictures);
        ScopedEnvironment config("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(paths::photoLibrary(), c.expected);
    }
    paths::setPhotoLibrary("/elsewhere");
    EXPECT_EQ(paths::photoLibrary(), "/elsewhere");
}

}
