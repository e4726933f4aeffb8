/*
 * Checks the mail composer from end to end. Each case fills a MailComposer and then sends, saves
 * or cancels it, and reads back what was written with GMime's parser, the way a mail client would.
 * A RecordingMailDelegate installed in SetUp collects every outcome, so cases assert on the last
 * result and error it received. Recipients, subjects and attachment types that could break a
 * header must end in Failed, with an error and no written file. TearDown dismisses any alert a
 * failed mail raised and drains the main run loop, so nothing one case shows is still on screen in
 * the next.
 */
#include "platform/services/MailComposer.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/FileUtil.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/WebView.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"
#include "tests/support/ViewOnScreen.h"

#include <gmime/gmime.h>

#include <optional>
#include <tuple>

namespace mailcomposertests {

namespace {

// Keeps every result in order, so a case can check both that an outcome came and that no second
// one followed. error holds only the latest value, overwritten on each call, including by an empty
// optional.
struct RecordingMailDelegate : MailComposerDelegate {
    std::vector<MailComposeResult> results;
    std::optional<Error> error;
    void mailComposeControllerDidFinish(MailComposer&, MailComposeResult result, const std::optional<Error>& e) override
    {
        results.push_back(result);
        error = e;
    }
};

// The message read back by GMime's parser, as a mail client would.
GMimeMessage* parse(const std::string& text)
{
    // The parser and stream references are dropped once the message is built. The caller owns the
    // returned message and must g_object_unref it. A null return means the text did not parse as a
    // message.
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(text.data(), text.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    return message;
}

std::string readFile(const std::filesystem::path& file)
{
    // A failed read yields an empty string rather than an error, so a missing file shows up in the
    // case as a parse or assertion failure.
    auto bytes = files::readFile(file, kTestFileBytes);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

class MailComposerTest : public TempHome {
protected:
    // A new fixture is made for each test, so results start empty in every case; being shared, the
    // same recorder can be handed to extra composers within one case.
    std::shared_ptr<RecordingMailDelegate> delegate = std::make_shared<RecordingMailDelegate>();
    MailComposer composer;

    void SetUp() override
    {
        TempHome::SetUp();
        // Set before the case body runs, so even an immediate cancel or send is recorded.
        composer.setMailComposeDelegate(delegate);
    }
    void TearDown() override
    {
        // A failed mail tells the user: its alert, and the layout it asked for, must not outlive the case.
        for (auto& alert : ui::AlertPanelView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        // Runs what the dismissals queued on the main loop before the temporary home is torn down.
        dispatch::RunLoop::main().drain();
        TempHome::TearDown();
    }
};

}

TEST_F(MailComposerTest, SendingPutsAMimeMessageWithBodyAndAttachmentsInTheOutbox)
{
    composer.setToRecipients({"support@example.org"});
    // The subject mixes a dash and accented letters, so it must survive header encoding and come
    // back from GMime byte for byte.
    composer.setSubject("Zentrix 6.99 Issues – ünïcode");
    // true marks the body as HTML, which is why its part is checked below as text/html.
    composer.setMessageBody("<b>App Version:</b> 6.99", true);
    // Compared byte for byte further down, after GMime has decoded the part.
    const std::vector<uint8_t> jpeg = {0xff, 0xd8, 0x00, 0x7f, 0xff, 0xd9};
    // The space in the name must reach the part's header intact.
    composer.addAttachmentData(jpeg, "image/jpeg", "photo 1.jpg");

    // The delegate has heard by the time send returns: the result is checked without running the
    // loop.
    composer.send();
    ASSERT_EQ(delegate->results, std::vector{MailComposeResult::Sent});
    // The file must sit directly in the outbox, not in a subfolder.
    ASSERT_EQ(composer.writtenFile().parent_path(), MailComposer::outboxFolder());

    GMimeMessage* message = parse(readFile(composer.writtenFile()));
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(g_mime_message_get_subject(message), "Zentrix 6.99 Issues – ünïcode");
    // The returned string is the caller's to free with g_free; FALSE asks GMime not to encode it.
    char* to = internet_address_list_to_string(g_mime_message_get_to(message), nullptr, FALSE);
    EXPECT_STREQ(to, "support@example.org");
    g_free(to);

    // A body plus one attachment makes a multipart with exactly two children: the text first, then
    // the attachment.
    GMimeObject* body = g_mime_message_get_mime_part(message);
    ASSERT_TRUE(GMIME_IS_MULTIPART(body));
    GMimeMultipart* parts = GMIME_MULTIPART(body);
    ASSERT_EQ(g_mime_multipart_get_count(parts), 2);
    GMimeObject* text = g_mime_multipart_get_part(parts, 0);
    ASSERT_TRUE(GMIME_IS_TEXT_PART(text));
    EXPECT_TRUE(g_mime_content_type_is_type(g_mime_object_get_content_type(text), "text", "html"));
    char* html = g_mime_text_part_get_text(GMIME_TEXT_PART(text));
    EXPECT_STREQ(html, "<b>App Version:</b> 6.99");
    g_free(html);

    GMimePart* attachment = GMIME_PART(g_mime_multipart_get_part(parts, 1));
    EXPECT_STREQ(g_mime_part_get_filename(attachment), "photo 1.jpg");
    GMimeStream* decoded = g_mime_stream_mem_new();
    // Writing the data wrapper to a stream undoes the transfer encoding, so the memory stream ends
    // up holding the attachment as given.
    g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(attachment), decoded);
    // The byte array belongs to the memory stream, so it is read before the stream is released.
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(decoded));
    EXPECT_EQ(std::vector<uint8_t>(bytes->data, bytes->data + bytes->len), jpeg);
    g_object_unref(decoded);
    g_object_unref(message);
}

TEST_F(MailComposerTest, NothingTheCallerGivesCanAddAHeader)
{
    composer.setToRecipients({"friend@example.org"});
    // A CR LF followed by a header line. The mail still goes out, but the parsed message must have
    // no Bcc recipient, proving the break did not start a new header.
    composer.setSubject("Try Zentrix\r\nBcc: everyone@example.org");
    composer.send();
    ASSERT_EQ(delegate->results, std::vector{MailComposeResult::Sent});
    GMimeMessage* message = parse(readFile(composer.writtenFile()));
    EXPECT_EQ(internet_address_list_length(g_mime_message_get_bcc(message)), 0);
    g_object_unref(message);

    // A fresh composer, since the first has already finished. A recipient carrying a line break is
    // refused outright: Failed, an error, and no file.
    MailComposer injected;
    injected.setMailComposeDelegate(delegate);
    injected.setToRecipients({"friend@example.org\r\nBcc: everyone@example.org"});
    injected.send();
    ASSERT_FALSE(delegate->results.empty());
    EXPECT_EQ(delegate->results.back(), MailComposeResult::Failed);
    ASSERT_TRUE(delegate->error);
    EXPECT_TRUE(injected.writtenFile().empty());
}

// Only an addr-spec is a recipient: anything else would go out on a To or Cc line no reader takes as one, and
// the mail would be reported as sent to nobody.
TEST_F(MailComposerTest, WhatIsNotAnAddressIsAnError)
{
    // Each accepted form, including the special characters a local part may hold, must come back
    // from GMime as exactly one mailbox with the same address.
    for (const std::string good : {"a@b", "first.last+tag@mail.example.org", "o'brien!#$%&*/=?^_`{|}~-@x.y"}) {
        MailComposer mail;
        mail.setToRecipients({good});
        // mimeMessage builds the text without sending or telling a delegate, so none is set here.
        // On refusal, its error carries the reason.
        auto text = mail.mimeMessage();
        ASSERT_TRUE(text) << good << ": " << text.error().message;
        GMimeMessage* message = parse(*text);
        ASSERT_NE(message, nullptr);
        InternetAddressList* to = g_mime_message_get_to(message);
        ASSERT_EQ(internet_address_list_length(to), 1) << good;
        EXPECT_STREQ(
            internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(internet_address_list_get_address(to, 0))),
            good.c_str());
        g_object_unref(message);
    }
    // A label that encodes a name of other letters goes out as it came.
    MailComposer international;
    international.setToRecipients({"friend@xn--bcher-kva.example"});
    EXPECT_TRUE(international.mimeMessage());
    // Each refused form breaks one rule: doubled or missing parts, a leading, trailing or doubled
    // dot, a non-ASCII byte, a space, a bracketed literal, a quoted local part, two addresses in
    // one, an embedded NUL (kept by the length-5 constructor), a 255-character address, or an xn--
    // label.
    for (const std::string& bad : std::vector<std::string>{
             "i@@", "x@:", "@example.org", "user@", "plain", "a..b@example.org", ".a@example.org", "a@example.org.",
             "caf\xC3\xA9@example.org", "a@exa mple.org", "a@[127.0.0.1]", "\"quoted\"@example.org", "a@b,c@d",
             std::string("a@b\0c", 5), std::string(250, 'a') + "@b.cd",
             // a label in "xn--" form that encodes plain characters: written out, it is "friend@("
             "friend@xn--pyg", "friend@xn--pyg.example.org"}) {
        // Every bad address is tried both as the To recipient and as a Cc beside a good To, so
        // both header lines are checked.
        for (bool cc : {false, true}) {
            SCOPED_TRACE(bad + (cc ? " (cc)" : " (to)"));
            MailComposer mail;
            mail.setMailComposeDelegate(delegate);
            mail.setToRecipients({cc ? "friend@example.org" : bad});
            if (cc)
                mail.setCcRecipients({bad});
            mail.send();
            ASSERT_FALSE(delegate->results.empty());
            EXPECT_EQ(delegate->results.back(), MailComposeResult::Failed);
            ASSERT_TRUE(delegate->error);
            // The error must name the kind of fault, and no file may be written.
            EXPECT_NE(delegate->error->message.find("Not a mail address"), std::string::npos);
            EXPECT_TRUE(mail.writtenFile().empty());
        }
    }
}

// An attachment's type stands in its part's header: a line break in it would end the header and let the rest
// replace the attachment.
TEST_F(MailComposerTest, AnAttachmentTypeThatIsNotTwoTokensIsAnError)
{
    // Each refused type breaks the type/subtype shape: a header injection, a space, an empty side,
    // a parameter, a bare newline, a quote, or a third part.
    for (const char* bad : {"image/jpeg\r\nContent-Type: text/html\r\n\r\n<b>not a photo</b>", "image/jp eg", "image/",
                            "/jpeg", "image/jpeg; name=x", "image\n/jpeg", "image/jp\"eg", "image/a/b"}) {
        SCOPED_TRACE(bad);
        MailComposer mail;
        mail.setMailComposeDelegate(delegate);
        mail.setToRecipients({"friend@example.org"});
        mail.addAttachmentData({1, 2, 3}, bad, "photo.jpg");
        mail.send();
        ASSERT_FALSE(delegate->results.empty());
        EXPECT_EQ(delegate->results.back(), MailComposeResult::Failed);
        ASSERT_TRUE(delegate->error);
        EXPECT_NE(delegate->error->message.find("Not a MIME type"), std::string::npos);
    }
    // Valid types pass through unchanged. A type with no slash is not refused but goes out as
    // application/octet-stream.
    for (auto [given, type, subtype] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
             {"image/heic", "image", "heic"},
             {"video/quicktime", "video", "quicktime"},
             {"untyped", "application", "octet-stream"}}) {
        SCOPED_TRACE(given);
        MailComposer mail;
        mail.setToRecipients({"friend@example.org"});
        mail.addAttachmentData({1, 2, 3}, given, "photo");
        auto text = mail.mimeMessage();
        ASSERT_TRUE(text) << text.error().message;
        GMimeMessage* message = parse(*text);
        // Index 1 is the attachment; it follows the text part even though no body was set.
        GMimeObject* part = g_mime_multipart_get_part(GMIME_MULTIPART(g_mime_message_get_mime_part(message)), 1);
        EXPECT_TRUE(g_mime_content_type_is_type(g_mime_object_get_content_type(part), type, subtype));
        g_object_unref(message);
    }
}

// An attachment without bytes is still a part of the mail, written without GMime refusing its content.
TEST_F(MailComposerTest, AnEmptyAttachmentIsAnEmptyPart)
{
    // Counts GMime's warnings and critical messages while the message is built, so a complaint
    // about the empty content fails the case even when text is produced. The lambda captures
    // nothing so that it converts to GLib's plain function pointer, and the counter travels as
    // user data instead.
    int complaints = 0;
    const guint handler = g_log_set_handler(
        "gmime", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
        [](const gchar*, GLogLevelFlags, const gchar*, gpointer count) { ++*static_cast<int*>(count); }, &complaints);
    composer.setToRecipients({"friend@example.org"});
    composer.addAttachmentData({}, "image/jpeg", "empty.jpg");
    auto text = composer.mimeMessage();
    // Removed before any assertion can return early, so a failing case still leaves GLib's logging
    // as it was.
    g_log_remove_handler("gmime", handler);
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_EQ(complaints, 0);
    GMimeMessage* message = parse(*text);
    GMimeMultipart* parts = GMIME_MULTIPART(g_mime_message_get_mime_part(message));
    ASSERT_EQ(g_mime_multipart_get_count(parts), 2);
    EXPECT_STREQ(g_mime_part_get_filename(GMIME_PART(g_mime_multipart_get_part(parts, 1))), "empty.jpg");
    g_object_unref(message);
}

TEST_F(MailComposerTest, TheDelegateHearsTheOutcomeOnce)
{
    // Cancel finishes the composer first. The later send and saveDraft must neither report again
    // nor create the outbox.
    composer.cancel();
    composer.send();
    composer.saveDraft();
    EXPECT_EQ(delegate->results, std::vector{MailComposeResult::Cancelled});
    EXPECT_FALSE(std::filesystem::exists(MailComposer::outboxFolder()));

    // A draft saved from a fresh composer reports Saved and lands in the drafts folder, not the
    // outbox.
    MailComposer draft;
    draft.setMailComposeDelegate(delegate);
    draft.saveDraft();
    ASSERT_FALSE(delegate->results.empty());
    EXPECT_EQ(delegate->results.back(), MailComposeResult::Saved);
    EXPECT_EQ(draft.writtenFile().parent_path(), MailComposer::draftsFolder());
}

// The composer's sheet shows the mail it will send, and its Cancel and Send finish the composer as the user chose.
TEST_F(MailComposerTest, TheSheetShowsTheMailAndItsButtonsFinishIt)
{
    // From here on, main-loop time moves only through advance, starting at 0.
    dispatch::RunLoop::main().useManualClock(0);
    ui::Application::shared().resetForTesting();
    auto window = std::make_shared<ui::Window>(Rect{0, 0, 393, 852});
    auto presenter = std::make_shared<ui::ViewController>();
    window->setRootViewController(presenter);
    window->makeKeyAndVisible();
    // Send, then Cancel, each on a new sheet presented over the same window, and each expecting
    // its matching result.
    for (const auto& [button, result] :
         {std::pair{"mail-send", MailComposeResult::Sent}, std::pair{"mail-cancel", MailComposeResult::Cancelled}}) {
        SCOPED_TRACE(button);
        auto sheet = std::make_shared<MailComposeViewController>();
        sheet->composer().setMailComposeDelegate(delegate);
        sheet->composer().setToRecipients({"support@example.com"});
        sheet->composer().setSubject("Zentrix Comments");
        sheet->composer().setMessageBody("App Version: 6.99 <br/>Model: iPhone15,2 <br/>", true);
        sheet->composer().addAttachmentData({1, 2, 3}, "image/jpeg", "photo1.jpg");
        presenter->presentViewController(sheet, false);
        // Moving the manual clock runs the presentation queued on the main loop before the sheet's
        // views are read.
        dispatch::RunLoop::main().advance(1);

        std::vector<std::string> texts;
        // Only visible labels count, in subview order: recipients, subject, then the attachment
        // summary.
        for (const auto& view : sheet->view().subviews())
            if (auto* label = dynamic_cast<ui::Label*>(view.get()); label && !label->isHidden())
                texts.push_back(label->text());
        EXPECT_EQ(texts,
                  (std::vector<std::string>{"To: support@example.com", "Subject: Zentrix Comments",
                                            "1 attachment: photo1.jpg"}));
        auto* body = dynamic_cast<ui::WebView*>(ui::EventInjector::findView("mail-body"));
        ASSERT_NE(body, nullptr);
        // The HTML body is shown as rendered text: each <br/> becomes a line break, and the
        // trailing break and spaces are gone.
        EXPECT_EQ(body->pageText(), "App Version: 6.99\nModel: iPhone15,2");

        // The delegate must hear at once, and the composer must then report itself finished.
        ASSERT_TRUE(tapView(button));
        ASSERT_FALSE(delegate->results.empty());
        EXPECT_EQ(delegate->results.back(), result);
        EXPECT_TRUE(sheet->composer().isFinished());
        sheet->dismissViewController(false);
        dispatch::RunLoop::main().advance(1);
    }
    // Exactly one result per sheet: dismissing an already finished sheet adds none.
    EXPECT_EQ(delegate->results.size(), 2u);
    // The window is dropped and the loop drained before going back to the real clock, so nothing
    // scheduled on manual time is left behind.
    window.reset();
    dispatch::RunLoop::main().drain();
    dispatch::RunLoop::main().useRealClock();
}

// A mail that cannot be written is not sent in silence: the user reads that it was not sent (or not saved) and
// what to do about a full disk, or that its folder is a link to one that is not the application's (which trying again
// cannot mend), not the outbox's file names; nothing half written is left in the outbox.
TEST_F(MailComposerTest, AMailThatCannotBeWrittenIsTold)
{
    // Three ways to fail: a file size limit standing in for a full disk, a refused address, and a
    // destination folder replaced by a symlink to elsewhere.
    enum class Fault { FullDisk, BadAddress, LinkedFolder };
    // Whether the case saves a draft or sends, plus the alert title and the words its message must
    // contain.
    struct Case {
        bool draft;
        Fault fault;
        const char* title;
        const char* saying;
    };
    // The symlink's target. It must stay empty, so nothing is ever written through the link.
    const std::filesystem::path person = home() / "person";
    std::filesystem::create_directories(person);
    for (const Case& c : {Case{false, Fault::FullDisk, "Mail Not Sent", "not enough space"},
                          Case{true, Fault::FullDisk, "Draft Not Saved", "not enough space"},
                          Case{false, Fault::BadAddress, "Mail Not Sent", "could not be sent. Please try again."},
                          Case{false, Fault::LinkedFolder, "Mail Not Sent",
                               "could not be sent: the outbox is a link, not this application's folder"},
                          Case{true, Fault::LinkedFolder, "Draft Not Saved",
                               "could not be saved: the drafts folder is a link, not this application's folder"}}) {
        const std::filesystem::path folder = c.draft ? MailComposer::draftsFolder() : MailComposer::outboxFolder();
        // The real folder is removed and its parent made sure to exist, so the link can take its
        // place.
        if (c.fault == Fault::LinkedFolder) {
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder.parent_path());
            std::filesystem::create_directory_symlink(person, folder);
        }
        MailComposer mail;
        mail.setMailComposeDelegate(delegate);
        mail.setToRecipients({c.fault == Fault::BadAddress ? "not an address" : "friend@example.org"});
        // 64 KiB is 65536 bytes, far past the 4096-byte limit below, so writing the mail must fail
        // part way.
        mail.addAttachmentData(std::vector<uint8_t>(64 * 1024, 7), "image/jpeg", "Photo.jpg");
        {
            // The limit lives only inside this block; FileSizeLimit's destructor restores the old
            // limit before the checks run.
            std::optional<FileSizeLimit> disk;
            if (c.fault == Fault::FullDisk)
                disk.emplace(4096);
            c.draft ? mail.saveDraft() : mail.send();
        }
        ASSERT_FALSE(delegate->results.empty());
        EXPECT_EQ(delegate->results.back(), MailComposeResult::Failed) << c.title;
        EXPECT_TRUE(mail.writtenFile().empty());
        // Exactly one alert per failure, titled after what was attempted.
        const auto alerts = ui::AlertPanelView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u) << c.title;
        EXPECT_EQ(alerts[0]->title(), c.title);
        EXPECT_NE(alerts[0]->message().find(c.saying), std::string::npos) << alerts[0]->message();
        EXPECT_EQ(alerts[0]->message().find(".eml"), std::string::npos);
        EXPECT_TRUE(std::filesystem::is_empty(person));
        // Dismissed here, so the next case again finds a single alert.
        alerts[0]->dismissWithClickedButtonIndex(0, false);
        // Removing the link does not follow it, so the person folder survives for the next case.
        if (c.fault == Fault::LinkedFolder)
            std::filesystem::remove(folder);
        // Neither folder may keep a partial file. A folder that does not exist sets error and so
        // also passes.
        for (const auto& folder : {MailComposer::outboxFolder(), MailComposer::draftsFolder()}) {
            std::error_code error;
            EXPECT_TRUE(std::filesystem::is_empty(folder, error) || error) << folder;
        }
    }
}

}
