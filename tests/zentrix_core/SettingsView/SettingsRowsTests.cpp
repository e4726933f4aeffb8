/*
 * Tests the plain helpers behind the settings screen. One group builds its sections and rows from
 * a device class and stored defaults, and formats their detail texts. Others pick camera size
 * options, enable controls by shooting mode, measure store and recording sizes on disk, name
 * device models and build the support mail link. The last tests cover the questions asked when one
 * capture mode is turned on while a conflicting one is set, and what accepting each question
 * writes back. Sizes are measured on sparse files written under the fixture's home(), so even
 * billions of bytes take no real space.
 */
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Keys.h"
#include "src/Classes/SettingsView/SettingsConflicts.h"
#include "src/Classes/SettingsView/SettingsModelName.h"
#include "src/Classes/SettingsView/SettingsRows.h"
#include "src/Classes/SupportMail/SettingsSupportMail.h"
#include "tests/support/TempHome.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <map>

namespace settingsrowstests {

using namespace settingsrows;

namespace {

// Fixture for the rows tests; its home() is the folder the size tests build the photo store and
// documents under.
class SettingsRowsTest : public TempHome {
protected:
    // The process-wide defaults the helpers read; the first conflict test builds its own
    // UserDefaults instead, where each case needs an empty store.
    UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

    // Collects each row's titleKey in order, so a whole section can be compared with one expected
    // vector.
    std::vector<std::string> titles(const Section& section)
    {
        std::vector<std::string> result;
        for (const Row& row : section.rows)
            result.push_back(row.titleKey);
        return result;
    }
};

}

TEST_F(SettingsRowsTest, RowsFollowTheDeviceClass)
{
    using Titles = std::vector<std::string>;
    const Titles tail = {"Rear Cam", "Front Cam Resolution", "Manual Controls", "Auto Focus", "Dim Screen Mode"};
    // Appends the five rows every device class shares after its own leading capture rows, so each
    // case lists only what differs.
    auto with = [&](Titles head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // One expected result per device class: the leading capture rows, whether Turbo Mode is
    // offered, and the front camera's size text.
    struct Case {
        int deviceClass;
        Titles capture;
        bool turbo;
        std::string front;
    };
    // Classes 49 and 36 expect three leading capture rows, 31 expects two, and the rest none.
    // Turbo Mode is expected only for the first five classes listed.
    const std::vector<Case> cases = {
        {49, with({"Live Photos", "RAW Photos", "Portrait Depth"}), true, "12MP"},
        {36, with({"Live Photos", "RAW Photos", "Portrait Depth"}), true, "12MP"},
        {31, with({"Live Photos", "Portrait Depth"}), true, "7MP"},
        {28, with({}), true, "7MP"},
        {10, with({}), true, "5MP"},
        {22, with({}), false, "VGA"},   // an iPad
        {0, with({}), false, "VGA"},    // unknown
    };
    for (const Case& c : cases) {
        auto sections = settingsSections({c.deviceClass, std::nullopt, true}, defaults());
        ASSERT_EQ(sections.size(), 5u);
        EXPECT_EQ(titles(sections[1]), c.capture) << c.deviceClass;
        const Titles general = titles(sections[2]);
        EXPECT_EQ(std::count(general.begin(), general.end(), "Turbo Mode"), c.turbo ? 1 : 0) << c.deviceClass;
        // The front camera row sits four from the end of the capture section. With three leading
        // rows the section holds 8, and index 8 − 4 = 4 is Front Cam Resolution; with none, 5 − 4
        // = 1.
        EXPECT_EQ(sections[1].rows[c.capture.size() - 4].detail, c.front) << c.deviceClass;
    }
    auto sections = settingsSections({49, std::nullopt, true}, defaults());
    EXPECT_EQ(sections[0].header, "Overview Settings");
    EXPECT_EQ(sections[3].header, "Save & Storage Settings");
    EXPECT_EQ(titles(sections[4]), (Titles{"Support", "Email Comments", "Review Zentrix"}));
    // For class 49 the general section holds 13 rows, Turbo Mode among them.
    EXPECT_EQ(sections[2].rows.size(), 13u);
    EXPECT_EQ(titles(sections[3]).back(), "Picture Limit");
}

TEST_F(SettingsRowsTest, DetailTextsReadTheStoredValuesWithTheirFallbacks)
{
    // With nothing stored, the delay reads None and the limit 3000; an empty delay string, a zero
    // limit and a negative limit fall back to the same texts.
    EXPECT_EQ(delayText(defaults()), "None");
    EXPECT_EQ(pictureLimitText(defaults()), "3000");
    defaults().setString("", keys::delayString);
    defaults().setInteger(0, keys::photosLimit);
    EXPECT_EQ(delayText(defaults()), "None");
    EXPECT_EQ(pictureLimitText(defaults()), "3000");
    defaults().setInteger(-5, keys::photosLimit);   // a limit that cannot be: none set
    EXPECT_EQ(pictureLimitText(defaults()), "3000");
    defaults().setString("1/10 seconds", keys::delayString);
    defaults().setInteger(8000, keys::photosLimit);
    EXPECT_EQ(delayText(defaults()), "1/10 seconds");
    EXPECT_EQ(pictureLimitText(defaults()), "8000");
    // Mode 5 is shown as Manual 25, and modes outside the known ones, 6 and −1 here, fall back to
    // Continuous.
    for (auto [mode, name] : std::vector<std::pair<int64_t, std::string>>{
             {0, "Continuous"}, {1, "Burst"}, {5, "Manual 25"}, {6, "Continuous"}, {-1, "Continuous"}})
        EXPECT_EQ(shootingModeName(mode), name) << mode;
}

TEST_F(SettingsRowsTest, RearCameraOptionsAndTheirDefaultByModel)
{
    struct Case {
        std::optional<std::string> model;
        bool rearAvailable;
        std::vector<std::string> options;
        std::optional<int> defaultIndex;
    };
    // The same model string can give different options depending on rearAvailable. Some models get
    // no default index. A model of nullopt gets the four-size list with default 3.
    const std::vector<Case> cases = {
        {"iPhone 1G", true, {"2MP"}, {}},
        {"iPhone 3GS", true, {"VGA", "3MP"}, {}},
        {"iPod Touch 5G", false, {"1.2MP"}, {}},
        {"iPod Touch 5G", true, {"VGA", "5MP"}, {}},
        {"iPhone 5s", true, {"VGA", "1.2", "8MP"}, 2},
        {"iPhone 6", true, {"VGA", "1.2", "8MP"}, 2},
        {"iPhone 6s", true, {"1.2MP", "2.1MP", "8MP", "12MP"}, 3},
        {"iPad Mini", true, {"VGA", "1.2MP", "5MP"}, 2},
        {"iPhone X", true, {"1.2MP", "2.1MP", "8MP", "12MP"}, 3},
        {std::nullopt, true, {"1.2MP", "2.1MP", "8MP", "12MP"}, 3},
    };
    for (const Case& c : cases) {
        RearOptions options = rearCameraOptions(c.model, c.rearAvailable);
        EXPECT_EQ(options.options, c.options) << c.model.value_or("none");
        EXPECT_EQ(options.defaultIndex, c.defaultIndex) << c.model.value_or("none");
    }
    // With setting 0 the front text depends on the model: 1.2MP for the two named models, VGA when
    // no model is known.
    EXPECT_EQ(frontCameraText(0, "iPad Mini"), "1.2MP");
    EXPECT_EQ(frontCameraText(0, "iPhone 6 Plus"), "1.2MP");
    EXPECT_EQ(frontCameraText(0, std::nullopt), "VGA");
}

// Settings offers the sizes the camera shoots: the sizes at the end that would take the same photo as the one
// before them go, and a stored size past the offered ones shows the last, which is what the camera shoots for it.
TEST_F(SettingsRowsTest, OnlySizesTheBackCameraShootsAreOffered)
{
    using Photo = std::pair<int32_t, int32_t>;
    // Models a camera as a lookup that returns the shot size whose width is nearest the requested
    // one. On a tie the earlier size wins, since only a strictly smaller distance replaces it.
    auto camera = [](std::vector<Photo> sizes) {
        return [sizes](int32_t width) {
            Photo nearest = sizes.front();
            for (const Photo& size : sizes)
                if (std::abs(size.first - width) < std::abs(nearest.first - width))
                    nearest = size;
            return nearest;
        };
    };
    const auto eight = camera({{1440, 1080}, {2016, 1512}, {3264, 2448}});
    const auto twelve = camera({{1440, 1080}, {2016, 1512}, {3264, 2448}, {4032, 3024}});
    const auto vga = camera({{640, 480}});
    // The four-size list, 1.2MP, 2.1MP, 8MP and 12MP, is trimmed against each camera below.
    const RearOptions current = rearCameraOptions(std::nullopt, true);

    // The eight camera's largest size is 3264 by 2448, so 12MP would take the same photo as 8MP.
    // It is dropped, and the default index moves from 3 to 2.
    RearOptions tablet = offeredRearOptions(current, eight);
    EXPECT_EQ(tablet.options, (std::vector<std::string>{"1.2MP", "2.1MP", "8MP"}));
    EXPECT_EQ(tablet.defaultIndex, 2);
    EXPECT_EQ(offeredRearOptions(current, twelve).options, current.options);
    // A camera that shoots only 640 by 480 takes the same photo for every size after the first, so
    // just 1.2MP remains.
    EXPECT_EQ(offeredRearOptions(current, vga).options, (std::vector<std::string>{"1.2MP"}));
    // Only from the end: a middle size that takes its neighbour's photo keeps the index of the sizes after it.
    const auto gap = camera({{1440, 1080}, {3264, 2448}, {4032, 3024}});
    EXPECT_EQ(offeredRearOptions(current, gap).options, current.options);

    // stored is the saved option index, count how many options are offered, and shown the index
    // the row displays.
    struct Shown {
        int64_t stored;
        size_t count;
        int64_t shown;
    };
    // A stored index past the offered ones shows the last: 3 of 3 shows 2, and 4 of 4 shows 3. An
    // index in range stays, so 4 of 5 shows 4. A stored −1 also shows the last, 3 of 4.
    for (const Shown& c : {Shown{1, 3, 1}, Shown{3, 3, 2}, Shown{4, 4, 3}, Shown{4, 5, 4}, Shown{-1, 4, 3}})
        EXPECT_EQ(shownRearOption(c.stored, c.count), c.shown) << c.stored << " of " << c.count;
}

TEST_F(SettingsRowsTest, ControlsThatDependOnTheShootingMode)
{
    // mode -> {Timer, Capture at Launch, Dim Screen Mode}
    const std::map<int64_t, std::array<bool, 3>> expected = {
        {0, {true, true, true}},   {1, {false, false, false}}, {2, {true, false, false}},
        {3, {true, false, false}}, {4, {true, false, false}},  {5, {false, false, false}},
    };
    // Mode 0 enables all three controls, modes 1 and 5 none, and modes 2 to 4 only Timer. Grid
    // stays enabled in every mode listed.
    for (const auto& [mode, enabled] : expected) {
        EXPECT_EQ(controlEnabled("Timer", mode), enabled[0]) << mode;
        EXPECT_EQ(controlEnabled("Capture at Launch", mode), enabled[1]) << mode;
        EXPECT_EQ(controlEnabled("Dim Screen Mode", mode), enabled[2]) << mode;
        EXPECT_TRUE(controlEnabled("Grid", mode));
    }
}

TEST_F(SettingsRowsTest, SizesCountEveryFileInMegabytesOfAMillionBytes)
{
    namespace fs = std::filesystem;
    const fs::path photos = home() / "Library/photos";
    EXPECT_EQ(folderSizeMB(photos), 0u);   // no store yet
    fs::create_directories(photos / "0001/0001");
    auto write = [](const fs::path& file, uintmax_t size) {
        std::ofstream(file).close();
        fs::resize_file(file, size);   // sparse
    };
    write(photos / "0001/0001/p.im", 990'000);   // with the two folders just under a million bytes
    // With the folders, 990,000 bytes stays under one megabyte of 1,000,000 bytes and counts 0.
    // sizeText still shows it as 0.0MB, not 0MB.
    EXPECT_EQ(folderSizeMB(photos), 0u);
    EXPECT_EQ(sizeText(folderSizeMB(photos)), "0.0MB");
    write(photos / "0001/0001/m.dt", 1'500'000);
    // With the second file the total passes two million bytes but stays under two and a half
    // million, and shows as 2MB.
    EXPECT_EQ(sizeText(folderSizeMB(photos)), "2MB");
    // A file of two names (a RAW photo's DNG) is counted once.
    fs::create_hard_link(photos / "0001/0001/m.dt", photos / "0001/0001/raw.dng");
    // Counting the second name too would add another 1,500,000 bytes; the total stays 2.
    EXPECT_EQ(folderSizeMB(photos), 2u);
    // An empty optional gives an empty text, unlike a counted zero, which gives 0.0MB.
    EXPECT_EQ(sizeText(std::nullopt), "");   // not counted yet

    const fs::path documents = home() / "Documents";
    EXPECT_EQ(turboFilesSizeMB(documents), 0u);
    fs::create_directories(documents);
    write(documents / "HighResRecordedFile.mov", 3'000'000'000);   // above 2 GiB
    write(documents / "HighResRecordedFile_Previous.mov", 1'000'000);
    // 3,000,000,000 + 1,000,000 bytes counts as 3001 megabytes of a million bytes each, and shows
    // with no decimals.
    EXPECT_EQ(turboFilesSizeMB(documents), 3001u);
    EXPECT_EQ(sizeText(3001), "3001MB");
}

// Links put in the store or in the recording's place (by a person, a sync tool) are not followed: what they point to
// is not the application's, is not listed and counts for nothing, however big.
TEST_F(SettingsRowsTest, SizesFollowNoLink)
{
    namespace fs = std::filesystem;
    const fs::path photos = home() / "Library/photos";
    const fs::path documents = home() / "Documents";
    const fs::path person = home() / "person";   // a person's folder with a big file
    for (const fs::path& folder : {photos / "0001/0001", documents, person})
        fs::create_directories(folder);
    auto write = [](const fs::path& file, uintmax_t size) {
        std::ofstream(file).close();
        fs::resize_file(file, size);   // sparse
    };
    write(photos / "0001/0001/p.im", 2'500'000);
    write(person / "film.mov", 5'000'000'000);
    fs::create_directory_symlink(person, photos / "0001/elsewhere");
    fs::create_symlink(person / "film.mov", photos / "0001/0001/raw.dng");
    fs::create_directory_symlink(photos, photos / "0001/loop");
    fs::create_symlink(person / "film.mov", documents / "HighResRecordedFile.mov");
    // Only p.im's 2,500,000 bytes count. The 5,000,000,000-byte file reached through the directory
    // link or the file link adds nothing. The link back to the store itself does not make the
    // count loop: it returns.
    EXPECT_EQ(folderSizeMB(photos), 2u);
    // The recording's name is itself a link to the big file, so the documents count is 0.
    EXPECT_EQ(turboFilesSizeMB(documents), 0u);

    // The store itself a link: nothing is counted.
    fs::rename(photos, home() / "Library/photos-moved");
    fs::create_directory_symlink(person, photos);
    // The store path now leads through a link to the person's folder, so it counts as 0 even
    // though that folder holds 5,000,000,000 bytes.
    EXPECT_EQ(folderSizeMB(photos), 0u);

    // A count stopped before it ends gives nothing.
    EXPECT_EQ(folderSizeMB(home() / "Library/photos-moved", [] { return true; }), 0u);
}

TEST(SettingsModelNameTest, LaterMatchesWinAndNewDevicesHaveNoName)
{
    // Where the table matches a machine string more than once, the later name wins. iPhone10,30
    // gets no name though it starts like iPhone10,3, so matches are whole strings. Unknown
    // identifiers and the empty string give no name.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"iPhone10,3", "iPhone X"},   {"iPhone10,6", "iPhone X"},    {"iPhone3,2", "iPhone 4"},
        {"iPhone3,1", "iPhone 4"},    {"iPhone7,2", "iPhone 6"},     {"iPhone7,1", "iPhone 6 Plus"},
        {"iPad2,5", "iPad Mini"},     {"iPad4,7", "iPad Mini 3"},    {"x86_64", "Simulator"},
        {"iPhone12,1", std::nullopt}, {"iPhone10,30", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [machine, name] : cases)
        EXPECT_EQ(settingsModelName(machine), name) << machine;
}

TEST(SettingsSupportMailTest, TheMailLinkEscapesSpacesAndNonAsciiText)
{
    // Spaces become %20 and é becomes its UTF-8 bytes %C3%A9. In both links the cc field is a
    // single escaped space.
    EXPECT_EQ(settingsmail::mailLink("support@example.com", "Zentrix Comments"),
              "mailto:support@example.com?cc=%20&subject=Zentrix%20Comments");
    EXPECT_EQ(settingsmail::mailLink("a@b.c", "Commentaires é"), "mailto:a@b.c?cc=%20&subject=Commentaires%20%C3%A9");
}

// Conflicts ---------------------------------------------------------------------------------------------------

namespace {

using settingsconflicts::Change;
namespace tag = settingsconflicts::tag;

class SettingsConflictsTest : public SettingsRowsTest {};

}

TEST_F(SettingsConflictsTest, EveryPairOfModesAsksItsQuestionAndAcceptingClearsTheOther)
{
    struct Case {
        Change change;
        const char* changedKey;
        const char* otherKey;
        std::optional<int> question;
    };
    // Each row turns one mode on while the other key is set to 1. Rows with nullopt are pairs that
    // raise no question, such as Turbo with timestamps or the front camera default with Live
    // Photos.
    const std::vector<Case> cases = {
        {Change::TurboOn, keys::isTurboModeOn, keys::createFoldersIsOn, tag::turboWithFolders},
        {Change::TurboOn, keys::isTurboModeOn, keys::isPortraitModeOn, tag::turboWithPortrait},
        {Change::TurboOn, keys::isTurboModeOn, keys::isLivePhotosOn, tag::turboWithLive},
        {Change::TurboOn, keys::isTurboModeOn, keys::isRawPhotosOn, tag::turboWithRaw},
        {Change::TurboOn, keys::isTurboModeOn, keys::defaultCamera, tag::turboWithFrontCamera},
        {Change::TurboOn, keys::isTurboModeOn, keys::timestamps, std::nullopt},
        {Change::PortraitOn, keys::isPortraitModeOn, keys::isTurboModeOn, tag::portrait},
        {Change::PortraitOn, keys::isPortraitModeOn, keys::isLivePhotosOn, tag::portrait},
        {Change::PortraitOn, keys::isPortraitModeOn, keys::isRawPhotosOn, tag::portrait},
        {Change::PortraitOn, keys::isPortraitModeOn, keys::timestamps, std::nullopt},
        {Change::LiveOn, keys::isLivePhotosOn, keys::isTurboModeOn, tag::live},
        {Change::LiveOn, keys::isLivePhotosOn, keys::isPortraitModeOn, tag::live},
        {Change::LiveOn, keys::isLivePhotosOn, keys::isRawPhotosOn, tag::live},
        {Change::LiveOn, keys::isLivePhotosOn, keys::timestamps, tag::live},
        {Change::RawOn, keys::isRawPhotosOn, keys::isTurboModeOn, tag::raw},
        {Change::RawOn, keys::isRawPhotosOn, keys::isPortraitModeOn, tag::raw},
        {Change::RawOn, keys::isRawPhotosOn, keys::isLivePhotosOn, tag::raw},
        {Change::RawOn, keys::isRawPhotosOn, keys::timestamps, tag::raw},
        {Change::DateTimeOn, keys::timestamps, keys::isLivePhotosOn, tag::dateTime},
        {Change::DateTimeOn, keys::timestamps, keys::isRawPhotosOn, tag::dateTime},
        {Change::DateTimeOn, keys::timestamps, keys::isTurboModeOn, std::nullopt},
        {Change::FrontCameraDefault, keys::defaultCamera, keys::isTurboModeOn, tag::frontCamera},
        {Change::FrontCameraDefault, keys::defaultCamera, keys::isLivePhotosOn, std::nullopt},
    };
    for (const Case& c : cases) {
        UserDefaults store(home() / "fresh.plist");   // never written: every case starts empty
        // Before the other key is set, no change raises a question.
        EXPECT_TRUE(settingsconflicts::questions(c.change, store).empty());
        store.setInteger(1, c.otherKey);
        auto asked = settingsconflicts::questions(c.change, store);
        if (!c.question) {
            EXPECT_TRUE(asked.empty()) << c.changedKey << " with " << c.otherKey;
            continue;
        }
        ASSERT_EQ(asked.size(), 1u) << c.changedKey << " with " << c.otherKey;
        EXPECT_EQ(asked[0].tag, *c.question);
        // Accepting writes 1 to the changed key, though it was never stored, and clears the
        // conflicting key to 0.
        settingsconflicts::accept(asked[0].tag, store);
        EXPECT_EQ(store.integerForKey(c.changedKey), 1) << c.changedKey << " with " << c.otherKey;
        EXPECT_EQ(store.integerForKey(c.otherKey), 0) << c.changedKey << " with " << c.otherKey;
    }
}

TEST_F(SettingsConflictsTest, TurboAsksOneQuestionPerConflictInOrder)
{
    // Three conflicts at once: folders, Live Photos and the front camera default. Turbo asks one
    // question for each, in the order they are checked. Portrait and RAW are unset and add none.
    defaults().setBool(true, keys::createFoldersIsOn);
    defaults().setInteger(1, keys::isLivePhotosOn);
    defaults().setInteger(1, keys::defaultCamera);
    auto asked = settingsconflicts::questions(Change::TurboOn, defaults());
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].tag, tag::turboWithFolders);
    EXPECT_EQ(asked[1].tag, tag::turboWithLive);
    EXPECT_EQ(asked[2].tag, tag::turboWithFrontCamera);
    EXPECT_EQ(asked[2].message, "Turbo Mode is not supported when default camera is Front.");
    // Only leaving RAW for another mode makes 48 MP impossible; accepting RAW keeps it.
    EXPECT_TRUE(settingsconflicts::accept(tag::portrait, defaults()));
    EXPECT_FALSE(settingsconflicts::accept(tag::raw, defaults()));
}

}
