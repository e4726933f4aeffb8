#include "platform/services/MailComposer.h"

#include "platform/foundation/FileUtil.h"
#include "tests/support/TempHome.h"

#include <gmime/gmime.h>

#include <optional>

namespace {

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
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(text.data(), text.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    return message;
}

std::string readFile(const std::filesystem::path& file)
{
    auto bytes = files::readFile(file);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

class MailComposerTest : public TempHome {
protected:
    std::shared_ptr<RecordingMailDelegate> delegate = std::make_shared<RecordingMailDelegate>();
    MailComposer composer;

    void SetUp() override
    {
        TempHome::SetUp();
        composer.setMailComposeDelegate(delegate);
    }
};

}

TEST_F(MailComposerTest, SendingPutsAMimeMessageWithBodyAndAttachmentsInTheOutbox)
{
    composer.setToRecipients({"support@example.org"});
    composer.setSubject("Zentrix 6.99 Issues – ünïcode");
    composer.setMessageBody("<b>App Version:</b> 6.99", true);
    const std::vector<uint8_t> jpeg = {0xff, 0xd8, 0x00, 0x7f, 0xff, 0xd9};
    composer.addAttachmentData(jpeg, "image/jpeg", "photo 1.jpg");

    composer.send();
    ASSERT_EQ(delegate->results, std::vector{MailComposeResult::Sent});
    ASSERT_EQ(composer.writtenFile().parent_path(), MailComposer::outboxFolder());

    GMimeMessage* message = parse(readFile(composer.writtenFile()));
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(g_mime_message_get_subject(message), "Zentrix 6.99 Issues – ünïcode");
    char* to = internet_address_list_to_string(g_mime_message_get_to(message), nullptr, FALSE);
    EXPECT_STREQ(to, "support@example.org");
    g_free(to);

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
    g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(attachment), decoded);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(decoded));
    EXPECT_EQ(std::vector<uint8_t>(bytes->data, bytes->data + bytes->len), jpeg);
    g_object_unref(decoded);
    g_object_unref(message);
}

TEST_F(MailComposerTest, NothingTheCallerGivesCanAddAHeader)
{
    composer.setToRecipients({"friend@example.org"});
    composer.setSubject("Try Zentrix\r\nBcc: everyone@example.org");
    composer.send();
    ASSERT_EQ(delegate->results, std::vector{MailComposeResult::Sent});
    GMimeMessage* message = parse(readFile(composer.writtenFile()));
    EXPECT_EQ(internet_address_list_length(g_mime_message_get_bcc(message)), 0);
    g_object_unref(message);

    MailComposer injected;
    injected.setMailComposeDelegate(delegate);
    injected.setToRecipients({"friend@example.org\r\nBcc: everyone@example.org"});
    injected.send();
    EXPECT_EQ(delegate->results.back(), MailComposeResult::Failed);
    ASSERT_TRUE(delegate->error);
    EXPECT_TRUE(injected.writtenFile().empty());
}

TEST_F(MailComposerTest, TheDelegateHearsTheOutcomeOnce)
{
    composer.cancel();
    composer.send();
    composer.saveDraft();
    EXPECT_EQ(delegate->results, std::vector{MailComposeResult::Cancelled});
    EXPECT_FALSE(std::filesystem::exists(MailComposer::outboxFolder()));

    MailComposer draft;
    draft.setMailComposeDelegate(delegate);
    draft.saveDraft();
    EXPECT_EQ(delegate->results.back(), MailComposeResult::Saved);
    EXPECT_EQ(draft.writtenFile().parent_path(), MailComposer::draftsFolder());
}
