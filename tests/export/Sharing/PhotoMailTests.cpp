/*
 * Tests that PhotoMail turns a photo selection into a composed mail. The fake host appends one
 * word per call to a string and keeps the composer it is given. sent() starts the operation, runs
 * until that composer arrives, sends it and reads the written file back with parseMail. TearDown
 * restores mail sending so a test that turns it off does not affect the next.
 */
#include "src/Classes/Sharing/PhotoMail.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "tests/export/ExportFixture.h"
#include "tests/export/Sharing/MailParsing.h"

#include <gtest/gtest.h>

namespace photomailtests {

namespace {

class Host : public PhotoMailHost {
public:
    bool showPreparing() override
    {
        // Each call adds its word and a space, so a whole sequence is checked as one string.
        calls += "preparing ";
        return true;
    }
    void removeShareIndicator() override { calls += "removed "; }
    void presentComposer(std::shared_ptr<MailComposeViewController> composer) override
    {
        calls += "composer ";
        // sent() polls this pointer to know the composer has been presented.
        sheet = std::move(composer);
    }
    std::string calls;
    std::shared_ptr<MailComposeViewController> sheet;
};

}

class PhotoMailTest : public ExportTest {
protected:
    void TearDown() override
    {
        // setCanSendMail is a static setting, so it is reset after each test.
        MailComposer::setCanSendMail(true);
        ExportTest::TearDown();
    }
    ParsedMail sent(const std::vector<std::shared_ptr<PhotoItem>>& photos, PhotoFilter filter = {})
    {
        auto mail = PhotoMail::create(host, std::move(filter));
        mail->performEmailOperations(photos);
        EXPECT_TRUE(runUntil([&] { return host->sheet != nullptr; }));
        // When no composer arrives the expectation above has already failed; an empty mail makes
        // later checks fail instead of dereferencing null.
        if (!host->sheet)
            return {};
        host->sheet->composer().send();
        return parseMail(host->sheet->composer().writtenFile());
    }
    std::shared_ptr<Host> host = std::make_shared<Host>();
};

// Three photos, one of them twice (one photo under two filters): every attachment a JPEG under its own name,
// in selection order; a photo that cannot be read is left out, and an alert over the composer counts it.
TEST_F(PhotoMailTest, AttachmentsAreJpegsWithUniqueNamesInOrder)
{
    auto photos = addPhotos(3);
    auto unreadable = addPhoto(64, 48);
    std::filesystem::remove(unreadable->photoFullPath());
    // Five entries: photos[1] twice and the unreadable photo fourth, so four attachments are
    // expected.
    const ParsedMail mail = sent({photos[0], photos[1], photos[1], unreadable, photos[2]});
    EXPECT_EQ(host->calls, "preparing removed composer ");
    const auto alerts = ui::AlertPanelView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    // The count is out of all five entries, the duplicate included.
    EXPECT_EQ(alerts[0]->message(), "1 of 5 photos could not be read.");
    alerts[0]->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(mail.subject, "Photos from Zentrix");
    EXPECT_EQ(mail.body, "Here are some photos taken with Zentrix!");
    const int run = photos[0]->group()->iden();
    // Names take the form Photo-<group iden>-<photo iden>.jpg; a repeated photo gets -2, and the
    // left-out photo leaves no gap.
    const std::string prefix = "Photo-" + std::to_string(run) + "-";
    std::vector<std::string> names;
    for (const auto& part : mail.attachments) {
        names.push_back(part.fileName);
        EXPECT_EQ(part.mimeType, "image/jpeg");
        EXPECT_TRUE(Image::decode(part.data).ok()) << part.fileName;
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{prefix + std::to_string(photos[0]->iden()) + ".jpg",
                                        prefix + std::to_string(photos[1]->iden()) + ".jpg",
                                        prefix + std::to_string(photos[1]->iden()) + "-2.jpg",
                                        prefix + std::to_string(photos[2]->iden()) + ".jpg"}));
}

TEST_F(PhotoMailTest, EmptySelectionOpensTheComposerWithoutAttachments) { EXPECT_TRUE(sent({}).attachments.empty()); }

TEST_F(PhotoMailTest, FilterAndStampReachTheAttachment)
{
    // Turns the timestamp stamp on for the attachment.
    UserDefaults::standardUserDefaults().setBool(true, "TIMESTAMPS");
    auto photo = addPhoto(320, 240);
    int filtered = 0;
    const ParsedMail mail = sent({photo}, [&](const PhotoItem&, Image picture, std::function<void(Image)> done) {
        ++filtered;
        done(picture);
    });
    EXPECT_EQ(filtered, 1);
    ASSERT_EQ(mail.attachments.size(), 1u);
    const BitmapRef attached = *Image::decode(mail.attachments[0].data)->bitmap();
    const BitmapRef plain = *photo->photoFull().bitmap();
    // Blue in the plain photo's bottom-left quarter; the stamp's white text shows there in the attachment.
    int whiter = 0;
    // Rows 200 to 239 and columns 0 to 159 are the bottom-left quarter of 320 by 240; a red value
    // more than 100 above the plain photo's marks white text over blue.
    for (int y = 200; y < 240; ++y)
        for (int x = 0; x < 160; ++x)
            whiter += attached->pixel(x, y)[0] > plain->pixel(x, y)[0] + 100;
    EXPECT_GT(whiter, 20);
}

TEST_F(PhotoMailTest, NoAccountShowsTheAlertAndStillCounts)
{
    MailComposer::setCanSendMail(false);
    auto mail = PhotoMail::create(host);
    mail->performEmailOperations(addPhotos(1));
    ASSERT_NE(mail->mailAlertView(), nullptr);
    EXPECT_EQ(mail->mailAlertView()->message(), "Please configure your Email Account");
    // With no account nothing reaches the host, not even showPreparing.
    EXPECT_EQ(host->calls, "");
    // The share is still counted even though no composer opens.
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey("Count2"), 4);
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey("Shared"));
}

}
