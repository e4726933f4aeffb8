#include "src/Classes/Export/ExportShareSide.h"

#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SecretStore.h"
#include "platform/graphics/CameraRaw.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/services/ActivityViewController.h"
#include "platform/services/DocumentInteractionController.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/MailComposer.h"
#include "platform/services/ShareExtensions.h"
#include "platform/services/SimulatedSocialNetwork.h"
#include "platform/services/SystemActivities.h"
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"
#include "src/Classes/PhotoBrowser/NewPhotoBrowser.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"
#include "src/Classes/SignIns/SignIns.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRawPhotos.h"
#include "tests/zentrix_core/PhotoManager/TestLiveMovie.h"
#include "tests/zentrix_core/Review/ReviewScreenFixture.h"
#include "tests/zentrix_core/SignIns/FakeFlickr.h"

#include <cstring>
#include <fstream>

namespace everywayouttests {

namespace fs = std::filesystem;

namespace {

// What a command printed, and whether it succeeded.
std::pair<bool, std::string> run(const std::string& command)
{
    const fs::path out = fs::temp_directory_path() / ("every-way-out-" + std::to_string(::getpid()) + ".txt");
    const bool ran = std::system((command + " > '" + out.string() + "' 2>&1").c_str()) == 0;
    std::ifstream file(out);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    fs::remove(out);
    return {ran, text};
}

// The size a picture file is shown at, as exiftool reads it (its orientation applied): "WxH".
std::string shownSizeOfFile(const fs::path& file)
{
    const auto [ran, text] = run("exiftool -s3 -n -ImageWidth -ImageHeight -Orientation '" + file.string() + "'");
    std::istringstream lines(text);
    int width = 0, height = 0, orientation = 1;
    if (!ran || !(lines >> width >> height))
        return "unreadable: " + text;
    lines >> orientation;
    if (orientation >= 5 && orientation <= 8)
        std::swap(width, height);
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string shownSize(Size size) { return std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)); }

// A movie's frame count and frame size, as ffprobe reads them: "<frames> <width>x<height>".
std::string movieFrames(const fs::path& movie)
{
    const auto [ran, text] = run("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                 "stream=nb_read_frames,width,height -of csv=p=0 '"
                                 + movie.string() + "'");
    int width = 0, height = 0, frames = 0;
    char comma = 0;
    std::istringstream line(text);
    if (!ran || !(line >> width >> comma >> height >> comma >> frames))
        return "unreadable: " + text;
    return std::to_string(frames) + " " + std::to_string(width) + "x" + std::to_string(height);
}

// The attachments of a sent mail as Python's email module reads the message: each written to `folder`, with its
// content type.
std::vector<std::pair<std::string, fs::path>> mailAttachments(const fs::path& mail, const fs::path& folder)
{
    fs::create_directories(folder);
    const auto [ran, text] = run("python3 -c '"
                                 "import email, email.policy, sys\n"
                                 "message = email.message_from_binary_file(open(sys.argv[1], \"rb\"), "
                                 "policy=email.policy.default)\n"
                                 "for i, part in enumerate(message.iter_attachments()):\n"
                                 "    out = sys.argv[2] + \"/\" + str(i) + \"-\" + part.get_filename()\n"
                                 "    open(out, \"wb\").write(part.get_payload(decode=True))\n"
                                 "    print(part.get_content_type(), out)\n"
                                 "' '"
                                 + mail.string() + "' '" + folder.string() + "'");
    EXPECT_TRUE(ran) << text;
    std::vector<std::pair<std::string, fs::path>> attachments;
    std::istringstream lines(text);
    for (std::string type, file; lines >> type && std::getline(lines >> std::ws, file);)
        attachments.emplace_back(type, file);
    return attachments;
}

std::vector<fs::path> filesIn(const fs::path& folder)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

ui::ViewController* topOf(ui::ViewController* shown)
{
    while (shown && shown->presentedViewController())
        shown = shown->presentedViewController();
    return shown;
}

// A photo of one kind as the camera stores it.
struct Kind {
    const char* name;
    plist::Data photo;
    plist::Data raw;     // the DNG again as "raw.dng", for a RAW photo
    bool live = false;   // a movie beside it
    std::string shown;   // the size its full picture shows at
    // What a mail attaches when the sheet's items are the photos' bytes: a picture's own bytes, a RAW photo's
    // developed picture.
    const char* mailedAs = "image/jpeg";
    // The size the browser shows it at where its screen copy is gone, when not its full size: no larger than the
    // screen needs (a 48 MP RAW photo developed at half size).
    std::string browsed = {};
};

// The shot as the camera's EXIF tells it, which a RAW photo's developed picture tells too.
const plist::Dict shotExif{{"DateTimeOriginal", "2024:01:01 00:00:00"}, {"ExposureTime", 1.0 / 120}, {"FNumber", 1.78}};

// What exiftool reads of a file's shot: its capture date, camera and exposure, a line each.
std::string shotOfFile(const fs::path& file)
{
    return run("exiftool -s -DateTimeOriginal -Make -Model -ExposureTime -FNumber '" + file.string() + "'").second;
}

// A DNG whose directories read but whose samples lie past its end: only developing it tells.
plist::Data withSamplesPastItsEnd(plist::Data dng)
{
    uint32_t directory = 0;
    uint16_t entries = 0;
    std::memcpy(&directory, dng.data() + 4, 4);
    std::memcpy(&entries, dng.data() + directory, 2);
    for (uint16_t i = 0; i < entries; ++i) {
        const size_t entry = directory + 2 + size_t(i) * 12;
        uint16_t tag = 0;
        uint32_t count = 0, at = 0;
        std::memcpy(&tag, dng.data() + entry, 2);
        std::memcpy(&count, dng.data() + entry + 4, 4);
        std::memcpy(&at, dng.data() + entry + 8, 4);
        if (tag != 273)   // StripOffsets
            continue;
        const uint32_t pastTheEnd = uint32_t(dng.size() - 16);
        for (uint32_t strip = 0; strip < count; ++strip)
            std::memcpy(dng.data() + (count == 1 ? entry + 8 : at + strip * 4), &pastTheEnd, 4);
    }
    return dng;
}

// A JPEG cut inside its coded samples: its header still reads.
plist::Data cutInItsSamples(plist::Data jpeg)
{
    jpeg.resize(jpeg.size() * 3 / 5);
    EXPECT_TRUE(Image::withData(jpeg)) << "cut inside its header";
    return jpeg;
}

}

// A person's selection of a photo of each kind, with a plain photo after it, leaving the application every way it
// can: each entry of the share sheet with location tagging off (the items are pictures) and on (the photos' bytes),
// and the photo browser's picture of a photo whose screen copy is gone. Each output is read with the tool a person
// would use on it. A RAW photo is a picture everywhere, developed at its full size and upright; handed on as a file
// it stays its DNG.
class EveryWayOutTest : public ReviewScreenTest {
protected:
    void SetUp() override
    {
        ReviewScreenTest::SetUp();
        flickr = std::make_unique<FakeFlickr>();
        signIn = FlickrSignIn::create(flickr->settings(), SecretStore::standard(), defaults());
        ASSERT_TRUE(SecretStore::standard().setSecrets(
            {{FlickrSignIn::kStoredAuthTokenKeyName, FakeFlickr::accessToken},
             {FlickrSignIn::kStoredAuthTokenSecretKeyName, FakeFlickr::accessSecret}}));
        auto social = std::make_shared<SocialNetworkSignIn>(network);
        ZentrixAppDelegate::Neighbours neighbours;
        neighbours.signIns = std::make_shared<SignIns>(social, signIn);
        shell = std::make_shared<ZentrixAppDelegate>(std::move(neighbours));
        ui::Application::shared().setDelegate(shell);
        side = std::make_shared<ExportShareSide>(social, signIn, shell);
        SimulatedSocialNetwork::Answers loggedIn;
        loggedIn.loggedIn = true;
        network->setAnswers(loggedIn);
        ui::Application::shared().setInstalledSchemes({"instagram", "clipora"});
        DocumentInteractionController::clearRecordsForTesting();
    }
    void TearDown() override
    {
        ui::Application::shared().setInstalledSchemes({});
        shareextensions::removeAllForTesting();
        DocumentInteractionController::clearRecordsForTesting();
        ReviewScreenTest::TearDown();
        ui::Application::shared().setDelegate(nullptr);
        side.reset();
        shell.reset();
        flickr.reset();
    }

    static Kind jpeg()
    {
        return {"JPEG",
                imageJPEGRepresentation(Image(testimages::photoLikeBitmap(80, 60)), 0.9).value(),
                {},
                false,
                "80x60"};
    }
    static Kind raw(int width, int height)
    {
        plist::Data dng = testrawphotos::dng(width, height, 6, true, shotExif);
        // The screen of the phone the tests run on is 2556 pixels high: a 48 MP photo reaches it at half size.
        return {"RAW",        dng,        dng, false, std::to_string(height) + "x" + std::to_string(width),
                "image/jpeg", "3024x4032"};
    }
    // LibRaw's developments since the last time asked: one for each way out of a RAW photo, none for another photo.
    size_t developments()
    {
        const size_t now = cameraraw::developmentsStarted();
        return now - std::exchange(countedDevelopments, now);
    }

    ActivityViewController* sheet() const { return dynamic_cast<ActivityViewController*>(topOf(presenter.get())); }
    // Nothing under way could still bring a state: no sheet or composer up, no job of the screen's, no export.
    bool settled() const
    {
        return topOf(presenter.get()) == navigation.get() && !review->jobRunning()
            && !(side->panel() && side->panel()->exporting())
            && !(side->flickrUpload() && side->flickrUpload()->isUploading());
    }
    void openSheet(bool location)
    {
        defaults().setBool(location, keys::isGPSOn);
        review->saveWarning(nullptr);
        advance(0.5);
        ASSERT_NE(sheet(), nullptr);
    }
    void noAlertLeft()
    {
        if (ui::AlertView* alert = visibleAlert()) {
            ADD_FAILURE() << alert->title() << ": " << alert->message();
            for (auto& each : ui::AlertPanelView::visibleAlerts())
                each->dismissWithClickedButtonIndex(-1, false);
        }
    }
    // Back on the review with nothing over it, for the next way.
    void backToTheReview()
    {
        if (side->panel() && side->panel()->exporting())
            review->dismissExportPopup();
        if (side->optionsPanelVisible())
            side->panel()->cancelVideoOptions();
        for (int sheets = 0; sheets < 4 && topOf(presenter.get()) != navigation.get(); ++sheets)
            if (ui::ViewController* under = topOf(presenter.get())->presentingViewController())
                under->dismissViewController(false);
        advance(2.5);
        for (int screens = 0; screens < 4 && navigation->topViewController() != review.get(); ++screens)
            navigation->popViewController(false);
        ASSERT_EQ(topOf(presenter.get()), navigation.get());
        ASSERT_EQ(navigation->topViewController(), review.get());
        ASSERT_TRUE(runUntil([&] { return !review->jobRunning(); }));
    }

    // The two photos' pictures, in the order given, each shown at its size.
    void expectPictures(const std::vector<fs::path>& files, const Kind& kind, const char* way)
    {
        SCOPED_TRACE(way);
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(shownSizeOfFile(files[0]), kind.shown);
        EXPECT_EQ(shownSizeOfFile(files[1]), "64x48");
    }

    // The ways, by what they go through: the system's entries of the sheet (with the items as pictures and as
    // bytes), the application's services, the movies, the browser.
    enum Ways : unsigned { SystemEntries = 1, Services = 2, Movies = 4, Browser = 8, AllWays = 15 };

    void walk(const Kind& kind, unsigned ways = AllWays)
    {
        SCOPED_TRACE(kind.name);
        auto group = store->openGroup().value();
        const plist::Dict metadata = capturemetadata::metadata(1704067200.25, std::nullopt);
        const fs::path movieIn = home() / "live.mov";
        if (kind.live)
            testlivemovie::writeLiveMovie(movieIn);
        auto photo = store->addPhoto(kind.photo, metadata, kind.raw, kind.live ? movieIn : fs::path(), false, group);
        ASSERT_TRUE(photo) << photo.error().message;
        const plist::Data plain = imageJPEGRepresentation(Image(testimages::photoLikeBitmap(64, 48)), 0.9).value();
        ASSERT_TRUE(store->addPhoto(plain, metadata, {}, {}, false, group));
        open();
        review->setShareSide(side);
        select({0, 1});

        if (ways & SystemEntries) {
            ASSERT_NO_FATAL_FAILURE(walkSystemEntries(kind));
        }
        if (ways & Services) {
            ASSERT_NO_FATAL_FAILURE(walkServices(kind));
        }
        if (ways & Movies) {
            ASSERT_NO_FATAL_FAILURE(walkMovies(kind));
        }
        if (ways & Browser) {
            ASSERT_NO_FATAL_FAILURE(walkBrowser(kind, **photo));
        }
    }

    void walkSystemEntries(const Kind& kind)
    {
        const bool isRaw = !kind.raw.empty();
        for (const bool location : {false, true}) {
            SCOPED_TRACE(location ? "location on" : "location off");
            developments();
            ASSERT_NO_FATAL_FAILURE(openSheet(location));
            ASSERT_EQ(sheet()->activityItems().size(), 2u);
            press("Mail");
            auto* composer = dynamic_cast<MailComposeViewController*>(topOf(presenter.get()));
            ASSERT_NE(composer, nullptr);
            composer->composer().send();
            advance(1);
            const std::vector<fs::path> sent = filesIn(MailComposer::outboxFolder());
            ASSERT_FALSE(sent.empty());
            const auto attachments = mailAttachments(sent.back(), home() / "attachments" / (location ? "on" : "off"));
            ASSERT_EQ(attachments.size(), 2u);
            // Mail's readers want pictures: a RAW photo is attached as its developed JPEG.
            EXPECT_EQ(attachments[0].first, location ? kind.mailedAs : "image/jpeg");
            expectPictures({attachments[0].second, attachments[1].second}, kind, "Mail");
            // The photo's bytes are its own, with its metadata: a RAW photo's developed picture says what its DNG says
            // of the shot.
            if (location && isRaw) {
                const fs::path dng = home() / "shot.dng";
                ASSERT_TRUE(files::writeAtomically(dng, kind.photo));
                const std::string shot = shotOfFile(dng);
                EXPECT_NE(shot.find("DateTimeOriginal"), std::string::npos) << shot;
                EXPECT_EQ(shotOfFile(attachments[0].second), shot);
            }
            EXPECT_EQ(developments(), isRaw ? 1u : 0u) << "Mail develops the photo once";
            noAlertLeft();
            ASSERT_NO_FATAL_FAILURE(backToTheReview());

            fs::remove_all(systemactivities::filesFolder());
            developments();
            ASSERT_NO_FATAL_FAILURE(openSheet(location));
            press("Save to Files");
            ASSERT_TRUE(runUntil([] { return filesIn(systemactivities::filesFolder()).size() >= 2; }));
            const std::vector<fs::path> saved = filesIn(systemactivities::filesFolder());
            if (location && isRaw) {
                // The photo's bytes: its DNG, which libraw's tools open.
                ASSERT_EQ(saved.size(), 2u);
                EXPECT_EQ(saved[0].filename(), "Photo 1.dng");
                EXPECT_EQ(files::readFile(saved[0], kTestFileBytes).valueOr({}), kind.photo);
                const auto [identified, says] = run("raw-identify '" + saved[0].string() + "'");
                EXPECT_TRUE(identified && says.find(" image.") != std::string::npos) << says;
                EXPECT_EQ(shownSizeOfFile(saved[1]), "64x48");
            } else {
                expectPictures(saved, kind, "Save to Files");
            }
            // A DNG that goes as it is has its samples read to learn that they are whole, and is not developed; a
            // picture is developed once.
            EXPECT_EQ(developments(), isRaw && !location ? 1u : 0u) << "Save to Files develops the photo once at most";
            noAlertLeft();
            ASSERT_NO_FATAL_FAILURE(backToTheReview());
        }
    }

    // The services read the photos themselves: the sheet's items are the bytes, so nothing is developed twice.
    void walkServices(const Kind& kind)
    {
        const bool isRaw = !kind.raw.empty();
        ASSERT_NO_FATAL_FAILURE(openSheet(true));
        press("Save to Camera Roll");
        press("YES");
        ASSERT_TRUE(runUntil([&] { return !review->saveRunning(); }));
        const auto assets = photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets();
        ASSERT_EQ(assets.size(), 2u);
        if (isRaw) {
            const auto dng = std::find_if(assets.begin(), assets.end(), [](const photos::Asset& asset) {
                return asset.resources.front().originalFilename.ends_with(".DNG");
            });
            ASSERT_NE(dng, assets.end());
            const auto [identified, says] = run("raw-identify '" + dng->resources.front().fileURL.string() + "'");
            EXPECT_TRUE(identified && says.find(" image.") != std::string::npos) << says;
        }
        noAlertLeft();
        ASSERT_NO_FATAL_FAILURE(backToTheReview());

        developments();
        ASSERT_NO_FATAL_FAILURE(openSheet(true));
        press("Instagram");
        ASSERT_TRUE(runUntil([] { return DocumentInteractionController::handOffCount() > 0 || visibleAlert(); }));
        noAlertLeft();
        EXPECT_EQ(shownSizeOfFile(paths::library() / "image.igo"), kind.shown) << "Instagram";
        EXPECT_EQ(developments(), isRaw ? 1u : 0u) << "Instagram develops the photo once";
        ASSERT_NO_FATAL_FAILURE(backToTheReview());

        developments();
        ASSERT_NO_FATAL_FAILURE(openSheet(true));
        press("Facebook");
        ASSERT_TRUE(runUntil([&] { return network->uploadCount() == 2 || visibleAlert(); }));
        ASSERT_TRUE(runUntil([&] { return !review->jobRunning(); }));
        noAlertLeft();
        const std::vector<Image> posted = network->uploads();
        ASSERT_EQ(posted.size(), 2u);
        EXPECT_EQ(shownSize(posted[0].size()), kind.shown) << "Facebook";
        EXPECT_EQ(shownSize(posted[1].size()), "64x48") << "Facebook";
        EXPECT_EQ(developments(), isRaw ? 1u : 0u) << "Facebook develops the photo once";
        ASSERT_NO_FATAL_FAILURE(backToTheReview());

        developments();
        ASSERT_NO_FATAL_FAILURE(openSheet(true));
        press("Flickr");
        ASSERT_TRUE(runUntil([&] { return !(side->flickrUpload() && side->flickrUpload()->isUploading()); }));
        noAlertLeft();
        std::vector<fs::path> uploaded;
        for (const FakeFlickr::Upload& upload : flickr->uploads()) {
            uploaded.push_back(home() / ("flickr-" + std::to_string(uploaded.size()) + ".jpg"));
            std::ofstream(uploaded.back(), std::ios::binary) << upload.file;
        }
        expectPictures(uploaded, kind, "Flickr");
        EXPECT_EQ(developments(), isRaw ? 1u : 0u) << "Flickr develops the photo once";
        ASSERT_NO_FATAL_FAILURE(backToTheReview());
    }

    void walkMovies(const Kind& kind)
    {
        const bool isRaw = !kind.raw.empty();
        // Movies: the photos' frames, the RAW photo's developed no larger than the frame needs.
        for (const char* entry : {"Export as Video", "Instagram Video", "Open in Clipora"}) {
            SCOPED_TRACE(entry);
            DocumentInteractionController::clearRecordsForTesting();
            developments();
            ASSERT_NO_FATAL_FAILURE(openSheet(true));
            press(entry);
            if (side->optionsPanelVisible())
                side->panel()->saveVideoOptions();
            ASSERT_TRUE(runUntil(
                [] { return visibleAlert() != nullptr || DocumentInteractionController::handOffCount() > 0; }));
            fs::path movie;
            if (ui::AlertView* finished = visibleAlert()) {
                EXPECT_EQ(finished->title(), "Video Export Finished");
                EXPECT_EQ(finished->message().find("could not be read"), std::string::npos) << finished->message();
                movie = side->panel()->expOptions()->movieURL();
                press("BACK");
            } else {
                movie = DocumentInteractionController::lastHandOff()->file;
            }
            // Portrait photos win the movie's orientation only when they are at least as many.
            EXPECT_EQ(movieFrames(movie).substr(0, 2), "2 ");
            EXPECT_EQ(developments(), isRaw ? 1u : 0u) << "the movie develops the photo once";
            noAlertLeft();
            ASSERT_NO_FATAL_FAILURE(backToTheReview());
        }
    }

    void walkBrowser(const Kind& kind, const PhotoItem& photo)
    {
        // The browser shows the photo itself where its screen copy is gone.
        ASSERT_TRUE(beneath::remove(photo.photoPathWithType(photofiles::kScreen)));
        developments();
        review->previewPhotos();
        advance(1);
        auto browser = review->photoBrowser();
        ASSERT_EQ(navigation->topViewController(), browser.get());
        ASSERT_EQ(browser->currentIndex(), 0);
        const Image shown = browser->imgView().image();
        EXPECT_EQ(shownSize(shown.size()), kind.browsed.empty() ? kind.shown : kind.browsed) << "the browser";
        ASSERT_TRUE(shown.bitmap());
        EXPECT_EQ(developments(), kind.raw.empty() ? 0u : 1u) << "the browser develops the photo once";
        const Bitmap& pixels = **shown.bitmap();
        const uint8_t* middle = pixels.pixel(pixels.width / 2, pixels.height / 2);
        EXPECT_GT(int(middle[0]) + middle[1] + middle[2], 0) << "a black page";
        ASSERT_NO_FATAL_FAILURE(backToTheReview());
    }

    std::shared_ptr<SimulatedSocialNetwork> network = std::make_shared<SimulatedSocialNetwork>();
    std::unique_ptr<FakeFlickr> flickr;
    std::shared_ptr<FlickrSignIn> signIn;
    std::shared_ptr<ZentrixAppDelegate> shell;
    std::shared_ptr<ExportShareSide> side;
    size_t countedDevelopments = 0;
};

// Photos damaged in four ways before two sound ones: a DNG cut short (its directories gone), a DNG whose directories
// read but whose samples lie past its end and a JPEG cut inside its coded samples, which only decoding tells, and a
// live photo's HEIC cut in half. Every way takes the two sound photos alone, handing on nothing that does not decode,
// and ends with a message that counts the four, never in silence and never with "try again", which cannot help.
TEST_F(EveryWayOutTest, APhotoThatCannotBeReadIsCountedWhereEachWayEnds)
{
    plist::Data cutShort = testrawphotos::dng(64, 48, 1, true);
    cutShort.resize(cutShort.size() / 4);
    const plist::Data unreadableSamples = withSamplesPastItsEnd(testrawphotos::dng(64, 48, 1, true));
    ASSERT_TRUE(cameraraw::readInfo(unreadableSamples));
    const plist::Data cutJpeg =
        cutInItsSamples(imageJPEGRepresentation(Image(testimages::photoLikeBitmap(320, 240)), 0.9).value());
    plist::Data cutHeic = encodeImage(Image(testimages::photoLikeBitmap(320, 240)), ImageFormat::Heic, 0.9).value();
    cutHeic.resize(cutHeic.size() / 2);
    auto group = store->openGroup().value();
    const plist::Dict metadata = capturemetadata::metadata(1704067200.25, std::nullopt);
    ASSERT_TRUE(store->addPhoto(cutShort, metadata, cutShort, {}, false, group));
    ASSERT_TRUE(store->addPhoto(unreadableSamples, metadata, unreadableSamples, {}, false, group));
    ASSERT_TRUE(store->addPhoto(cutJpeg, metadata, {}, {}, false, group));
    const fs::path movie = home() / "live.mov";
    testlivemovie::writeLiveMovie(movie);
    ASSERT_TRUE(store->addPhoto(cutHeic, metadata, {}, movie, false, group));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(store->addPhoto(imageJPEGRepresentation(Image(testimages::photoLikeBitmap(64, 48)), 0.9).value(),
                                    metadata, {}, {}, false, group));
    open();
    review->setShareSide(side);
    select({0, 1, 2, 3, 4, 5});

    struct Case {
        const char* entry;
        bool location;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        {"Mail", false, "Mail", "4 of 6 photos could not be read."},
        {"Mail", true, "Mail", "4 of 6 photos could not be read."},
        {"Save to Files", false, "Not All Saved to Files",
         "2 of 6 photos are saved to Files.\n4 of 6 photos could not be read."},
        {"Save to Files", true, "Not All Saved to Files",
         "2 of 6 photos are saved to Files.\n4 of 6 photos could not be read."},
        {"Instagram", true, "Instagram", "The photo could not be read, so it was not handed to Instagram."},
        {"Facebook", true, "Facebook", "4 of 6 photos could not be read."},
        {"Flickr", true, "Flickr", "4 of 6 photos could not be read."},
        {"Export as Video", true, "Video Export Finished",
         "Your photos have been\nexported as a video and saved\nto your camera roll.\n4 of 6 photos could not be "
         "read."},
        {"Instagram Video", true, "Video Export Finished", "4 of 6 photos could not be read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + (c.location ? " with location" : ""));
        fs::remove_all(systemactivities::filesFolder());
        DocumentInteractionController::clearRecordsForTesting();
        ASSERT_NO_FATAL_FAILURE(openSheet(c.location));
        // What the sheet hands on decodes, or is a RAW photo that its way develops before it goes: the pictures cut
        // inside their samples are left out here.
        EXPECT_EQ(sheet()->activityItems().size(), 3u);
        press(c.entry);
        if (auto* composer = dynamic_cast<MailComposeViewController*>(topOf(presenter.get()))) {
            EXPECT_EQ(composer->composer().attachments().size(), 2u);
            composer->composer().send();
        }
        if (side->optionsPanelVisible())
            side->panel()->saveVideoOptions();
        ASSERT_TRUE(runUntilOrSettled([] { return visibleAlert() != nullptr; }, [&] { return settled(); }));
        EXPECT_EQ(visibleAlert()->title(), c.title);
        EXPECT_EQ(visibleAlert()->message(), c.message);
        if (std::string(c.entry) == "Save to Files") {
            EXPECT_EQ(filesIn(systemactivities::filesFolder()).size(), 2u);
        }
        // The movie of the photos that read goes to Instagram all the same, once its alert is up.
        if (std::string(c.entry) == "Instagram Video") {
            ASSERT_TRUE(runUntil([] { return DocumentInteractionController::handOffCount() > 0; }));
        }
        // The saved movie's alert offers to watch it; the person goes back.
        if (!ui::EventInjector::pressButton("BACK"))
            press("OK");
        ASSERT_NO_FATAL_FAILURE(backToTheReview());
    }
    EXPECT_EQ(network->uploadCount(), 2u);
    EXPECT_EQ(flickr->uploads().size(), 2u);
}

TEST_F(EveryWayOutTest, JpegPhoto) { walk(jpeg()); }

TEST_F(EveryWayOutTest, HeicPhoto)
{
    walk({"HEIC",
          encodeImage(Image(testimages::photoLikeBitmap(80, 60)), ImageFormat::Heic, 0.9).value(),
          {},
          false,
          "80x60",
          "image/heic"});
}

TEST_F(EveryWayOutTest, LivePhoto)
{
    Kind live = jpeg();
    live.name = "live";
    live.live = true;
    walk(live);
}

TEST_F(EveryWayOutTest, RawPhotoAt12MP) { walk(raw(4032, 3024)); }

// At 48 MP each way develops the photo anew: the ways are cases of their own, which run side by side. The sanitizer
// build, whose every allocation of a 48 MP picture is watched, walks the same code with the 12 MP photo.
class EveryWayOutAt48MPTest : public EveryWayOutTest {
protected:
    void SetUp() override
    {
        EveryWayOutTest::SetUp();
#ifdef __SANITIZE_ADDRESS__
        GTEST_SKIP() << "the 12 MP RAW photo's case walks the same ways";
#endif
    }
};

TEST_F(EveryWayOutAt48MPTest, RawPhotoThroughTheSystemsEntries) { walk(raw(8064, 6048), SystemEntries); }
TEST_F(EveryWayOutAt48MPTest, RawPhotoThroughTheServices) { walk(raw(8064, 6048), Services); }
TEST_F(EveryWayOutAt48MPTest, RawPhotoInMoviesAndTheBrowser) { walk(raw(8064, 6048), Movies | Browser); }

}
