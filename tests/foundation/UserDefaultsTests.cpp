/*
 * Tests UserDefaults, a store of property-list values under string keys, backed by an XML plist
 * file. Typed getters coerce stored values, and setters refuse values the file cannot hold,
 * logging one line for each. synchronize writes a temporary file and renames it over the old one,
 * and a file that fails to load is set aside. standardUserDefaults() is a shared instance on
 * standardFile(); resetStandardUserDefaults() retires it while holders keep using it. LogCapture
 * swaps the global log sink for one test, and filesIn lists a folder in sorted order so results
 * compare reliably.
 */
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"

#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace userdefaultstests {

namespace {

std::string contentsOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // Reads the whole file as bytes; a missing file gives an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

// Collects the log lines written while it lives.
class LogCapture {
public:
    // The sink captures this, so the object must stay in place while installed; the destructor
    // puts back the previous sink, so captures nest.
    LogCapture() : m_previous(zlog::setSink([this](zlog::Level, std::string_view line) { lines.emplace_back(line); }))
    {
    }
    ~LogCapture() { zlog::setSink(m_previous); }
    std::vector<std::string> lines;

private:
    zlog::Sink m_previous;
};

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        found.push_back(entry.path());
    // Directory order is unspecified; sorting makes the comparisons stable.
    std::sort(found.begin(), found.end());
    return found;
}

}

using UserDefaultsTest = TempHome;

TEST_F(UserDefaultsTest, TypedReadsCoerceAsThePlatformDoes)
{
    struct Case {
        plist::Value stored;
        bool asBool;
        int64_t asInteger;
        double asDouble;
        std::string asString;
    };
    // Strings starting YES, yes or true read as true. A number is read from the front of the text:
    // " 42 photos" gives 42, and "3.7" gives 3 as an integer. A value too large for int64
    // saturates to INT64_MAX while the double keeps 1e20. -0.5 truncates to 0 but is still true.
    // Arrays and data read as false, 0 and "".
    const std::initializer_list<Case> cases = {
        {"YES", true, 0, 0, "YES"},
        {"yes", true, 0, 0, "yes"},
        {"true", true, 0, 0, "true"},
        {"NO", false, 0, 0, "NO"},
        {"1", true, 1, 1, "1"},
        {"0", false, 0, 0, "0"},
        {" 42 photos", true, 42, 42, " 42 photos"},
        {"3.7", true, 3, 3.7, "3.7"},
        {"-2", true, -2, -2, "-2"},
        {"abc", false, 0, 0, "abc"},
        {"99999999999999999999", true, INT64_MAX, 1e20, "99999999999999999999"},
        {5, true, 5, 5, "5"},
        {0, false, 0, 0, "0"},
        {5'000'000'000LL, true, 5'000'000'000LL, 5e9, "5000000000"},
        {2.5, true, 2, 2.5, "2.5"},
        {-0.5, true, 0, -0.5, "-0.5"},
        {true, true, 1, 1, "1"},
        {false, false, 0, 0, "0"},
        {plist::Array{1}, false, 0, 0, ""},
        {plist::Data{1}, false, 0, 0, ""},
    };
    UserDefaults defaults(home() / "d.plist");
    for (const Case& c : cases) {
        defaults.setObject(c.stored, "k");
        // The trace names the case by its string form and the numeric type tag, since several
        // cases share a string.
        SCOPED_TRACE(c.asString + " / " + std::to_string(int(c.stored.type())));
        EXPECT_EQ(defaults.boolForKey("k"), c.asBool);
        EXPECT_EQ(defaults.integerForKey("k"), c.asInteger);
        EXPECT_DOUBLE_EQ(defaults.doubleForKey("k"), c.asDouble);
        // The float read must equal the double read narrowed to float.
        EXPECT_FLOAT_EQ(defaults.floatForKey("k"), float(c.asDouble));
        EXPECT_EQ(defaults.stringForKey("k"), c.asString);
    }

    // Collections and data read only as themselves; an absent key reads as the neutral value.
    defaults.setObject("text", "k");
    // "text" is a string, so the collection and data getters return empty results rather than
    // converting it.
    EXPECT_TRUE(defaults.arrayForKey("k").empty());
    EXPECT_TRUE(defaults.dictionaryForKey("k").empty());
    EXPECT_TRUE(defaults.dataForKey("k").empty());
    EXPECT_FALSE(defaults.hasKey("absent"));
    EXPECT_FALSE(defaults.objectForKey("absent"));
    EXPECT_EQ(defaults.integerForKey("absent"), 0);
    EXPECT_EQ(defaults.stringForKey("absent"), "");
}

TEST_F(UserDefaultsTest, WritesSurviveSynchronizeAndRemovalAndNullRemove)
{
    {
        // TempHome points standardFile() into the test's home; the scope ends before the shared
        // instance reads the file back.
        UserDefaults defaults(UserDefaults::standardFile());
        defaults.setBool(true, "AUTOFOCUS");
        defaults.setInteger(3000, "PHOTOS_LIMIT");
        defaults.setFloat(0.5f, "f");
        defaults.setString("\xC3\xA9t\xC3\xA9", "s");
        defaults.setObject(plist::Array{plist::Dict{{"StartName", "a"}}}, "FOLDERS_ARRAY_KEY_NEW");
        defaults.setObject(1, "gone");
        defaults.removeObjectForKey("gone");
        defaults.setObject(1, "nulled");
        // Storing nullptr removes the key, just as removeObjectForKey does.
        defaults.setObject(nullptr, "nulled");
        ASSERT_TRUE(defaults.synchronize());
    }
    UserDefaults& reread = UserDefaults::standardUserDefaults();
    EXPECT_TRUE(reread.boolForKey("AUTOFOCUS"));
    EXPECT_EQ(reread.integerForKey("PHOTOS_LIMIT"), 3000);
    EXPECT_EQ(reread.floatForKey("f"), 0.5f);
    EXPECT_EQ(reread.stringForKey("s"), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(reread.arrayForKey("FOLDERS_ARRAY_KEY_NEW")[0]["StartName"], plist::Value("a"));
    EXPECT_FALSE(reread.hasKey("gone"));
    EXPECT_FALSE(reread.hasKey("nulled"));
    EXPECT_NE(contentsOf(UserDefaults::standardFile()).find("<key>PHOTOS_LIMIT</key>"), std::string::npos);
}

// A queue's block may still hold the shared store when it is replaced (a test's new home) or when the process
// ends: the store it holds stays whole and writes nowhere, rather than to a path read from freed memory.
TEST_F(UserDefaultsTest, ARetiredSharedStoreStaysWholeForItsHolderAndWritesNothing)
{
    UserDefaults& held = UserDefaults::standardUserDefaults();
    held.setInteger(7, "Count");
    ASSERT_TRUE(held.synchronize());
    const std::string written = contentsOf(UserDefaults::standardFile());

    // held still refers to the retired instance; a new shared instance is made on the next call.
    UserDefaults::resetStandardUserDefaults();
    held.setInteger(8, "Count");
    EXPECT_EQ(held.integerForKey("Count"), 8);
    // synchronize reports success, but the unchanged file contents show nothing was written.
    EXPECT_TRUE(held.synchronize());
    EXPECT_EQ(held.file(), UserDefaults::standardFile());
    EXPECT_EQ(contentsOf(UserDefaults::standardFile()), written);
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey("Count"), 7);
    // The new shared instance loads the file and so sees 7, not the retired instance's 8.
    EXPECT_NE(&UserDefaults::standardUserDefaults(), &held);
}

TEST_F(UserDefaultsTest, ValuesNoFileCanHoldAreRefused)
{
    UserDefaults defaults(home() / "d.plist");
    LogCapture log;
    // An array holding null and a string with invalid UTF-8 are each refused with one log line and
    // never stored, so synchronize still succeeds.
    defaults.setObject(plist::Array{nullptr}, "a");
    defaults.setString("bad \xFF", "b");
    EXPECT_EQ(log.lines.size(), 2u);
    EXPECT_FALSE(defaults.hasKey("a"));
    EXPECT_FALSE(defaults.hasKey("b"));
    EXPECT_TRUE(defaults.synchronize());
}

TEST_F(UserDefaultsTest, ANonCharacterIsRefusedAndEverySettingSurvives)
{
    {
        UserDefaults defaults(home() / "d.plist");
        defaults.setInteger(7, "PHOTOS_LIMIT");
        LogCapture log;
        // Non-characters are refused in a value and in a nested key alike; the earlier setting
        // still reaches the file.
        defaults.setString("name \xEF\xBF\xBF", "NAME");
        defaults.setObject(plist::Dict{{"\xEF\xBF\xBE", 1}}, "NESTED");
        EXPECT_EQ(log.lines.size(), 2u);
        EXPECT_TRUE(defaults.synchronize());
    }
    UserDefaults reread(home() / "d.plist");
    EXPECT_EQ(reread.integerForKey("PHOTOS_LIMIT"), 7);
    EXPECT_FALSE(reread.hasKey("NAME"));
    // Only d.plist remains: no temporary or set-aside file is left behind.
    EXPECT_EQ(filesIn(home()), std::vector<std::filesystem::path>{home() / "d.plist"});
}

TEST_F(UserDefaultsTest, CrashBetweenWriteAndRenameLeavesTheOldFileWhole)
{
    std::filesystem::path file = home() / "d.plist";
    {
        UserDefaults defaults(file);
        defaults.setInteger(1, "generation");
        ASSERT_TRUE(defaults.synchronize());
    }
    std::string before = contentsOf(file);

    // The child process dies once the new store is written to its temporary file, before the rename.
    EXPECT_EXIT(
        {
            files::setBeforeRenameHookForTesting([](const std::filesystem::path& temporary) {
                // Runs after the temporary file is written and before the rename; it cuts that
                // file in half and ends the child at once.
                std::filesystem::resize_file(temporary, std::filesystem::file_size(temporary) / 2);
                _exit(3);
            });
            UserDefaults defaults(file);
            defaults.setInteger(2, "generation");
            defaults.setString(std::string(4000, 'x'), "padding");
            (void)defaults.synchronize();
        },
        testing::ExitedWithCode(3), "");

    // The parent still sees the old file, byte for byte.
    EXPECT_EQ(contentsOf(file), before);
    // The temporary file stays; loading uses only the real path.
    EXPECT_EQ(filesIn(home()).size(), 2u);   // the old file and the half-written temporary one
    UserDefaults reread(file);
    // The reread ignores the half-written file, so generation 1 survives and padding is absent.
    EXPECT_EQ(reread.integerForKey("generation"), 1);
    EXPECT_FALSE(reread.hasKey("padding"));
}

TEST_F(UserDefaultsTest, CorruptFileIsSetAsideAndTheStoreStartsEmpty)
{
    std::filesystem::path file = home() / "d.plist";
    const std::string garbage = "<plist><dict><key>half";
    std::ofstream(file) << garbage;
    // Held in a unique_ptr so the capture can end before the later steps.
    auto log = std::make_unique<LogCapture>();
    UserDefaults defaults(file);
    EXPECT_FALSE(defaults.hasKey("half"));
    ASSERT_EQ(log->lines.size(), 1u);
    EXPECT_NE(log->lines[0].find("set aside"), std::string::npos);
    log.reset();

    auto found = filesIn(home());
    ASSERT_EQ(found.size(), 1u);
    // The set-aside name starts with d.plist.corrupt-; only the prefix is checked because the
    // suffix varies.
    EXPECT_EQ(found[0].filename().string().rfind("d.plist.corrupt-", 0), 0u);
    EXPECT_EQ(contentsOf(found[0]), garbage);

    defaults.setInteger(7, "fresh");
    ASSERT_TRUE(defaults.synchronize());
    // The new file is written beside the set-aside one, which stays unchanged.
    EXPECT_EQ(UserDefaults(file).integerForKey("fresh"), 7);
    EXPECT_EQ(contentsOf(found[0]), garbage);

    // A file that parses but holds no dictionary is set aside too.
    std::ofstream(file, std::ios::trunc) << "<plist><array/></plist>";
    // Only absorbs the log line this load writes.
    LogCapture quiet;
    UserDefaults second(file);
    EXPECT_EQ(filesIn(home()).size(), 2u);
    // After setting the file aside, the original path is empty until the next synchronize.
    EXPECT_FALSE(std::filesystem::exists(file));
}

}
