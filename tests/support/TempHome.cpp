#include "tests/support/TempHome.h"

#include "platform/foundation/Paths.h"

#include <cstdlib>
#include <string>

void TempHome::SetUp()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zentrix-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_home = pattern;
    paths::setHome(m_home);
}

void TempHome::TearDown()
{
    paths::setHome({});
    std::error_code ignored;
    std::filesystem::remove_all(m_home, ignored);
}
