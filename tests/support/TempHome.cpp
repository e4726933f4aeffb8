/*
 * Each test gets a new mkdtemp folder as home and photo library, with user defaults reloaded from
 * it; tear-down undoes both and deletes the folder.
 */
#include "tests/support/TempHome.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"

#include <cstdlib>
#include <string>

void TempHome::SetUp()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zentrix-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, so the pattern becomes the made folder's path.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_home = pattern;
    paths::setHome(m_home);
    paths::setPhotoLibrary(m_home / "Pictures/Zentrix");   // never the user's own pictures
    UserDefaults::resetStandardUserDefaults();             // the shared store is read again from this home
}

void TempHome::TearDown()
{
    UserDefaults::resetStandardUserDefaults();
    paths::setHome({});
    paths::setPhotoLibrary({});
    std::error_code ignored;
    std::filesystem::remove_all(m_home, ignored);
}
