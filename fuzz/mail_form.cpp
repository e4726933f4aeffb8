// The mail composer's message, from the recipients, subject, body and attachments the input makes: a message
// written is read by GMime's parser as a mail client would, with exactly the recipients and attachments given
// and no header of anyone else's; a message refused is refused for a non-address or a type that is not one.
#include "FuzzSupport.h"
#include "MimeSupport.h"
#include "platform/services/MailComposer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <set>

namespace {

// The recipient at that place as text. A group has no single address, so it reads as "(a group)"
// and fails any comparison with a given address. A mailbox without an address reads as an empty
// string.
std::string addressOf(InternetAddressList* list, int index)
{
    InternetAddress* address = internet_address_list_get_address(list, index);
    if (!INTERNET_ADDRESS_IS_MAILBOX(address))
        return "(a group)";
    const char* text = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
    return text ? text : "";
}

// GMime's reader shows a domain with an "xn--" label in Unicode, and cannot always spell it back: such a
// recipient is checked by its local part.
std::string comparable(std::string address)
{
    // Only this lowercased copy is searched for "xn--", so a label such as "XN--" is found too.
    // The result keeps the original case. For example, "Bob@xn--abc.example" becomes "Bob@".
    std::string lower = address;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const auto at = address.rfind('@');
    if (at != std::string::npos && lower.find("xn--", at) != std::string::npos)
        address.resize(at + 1);
    return address;
}

// The list must hold exactly as many addresses as were given. A null list fails the check instead
// of being read.
void checkRecipients(InternetAddressList* list, const std::vector<std::string>& given, const char* what)
{
    FUZZ_CHECK(list && internet_address_list_length(list) == int(given.size()),
               std::string("the ") + what + " line holds another number of recipients");
    for (size_t i = 0; i < given.size(); ++i) {
        const std::string read = addressOf(list, int(i)), expected = comparable(given[i]);
        // A shortened expected address is told apart by its changed size. It then only has to
        // begin the address read back. For example, "Bob@" matches any read address that starts
        // with "Bob@", whatever its domain now looks like.
        const bool same = expected.size() == given[i].size() ? read == expected : read.rfind(expected, 0) == 0;
        FUZZ_CHECK(same,
                   std::string("a ") + what + " recipient reads back as \"" + read + "\", given \"" + given[i] + "\"");
    }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    // A GMime complaint (a refused argument, a broken structure) is a fault of the caller's: it stops the run.
    g_log_set_always_fatal(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    MailComposer mail;
    std::vector<std::string> to, cc;
    // There are one or two To recipients and zero or one Cc, each up to 64 bytes. They may be
    // empty or no address at all, and the composer is expected to refuse those.
    for (int i = input.ConsumeIntegralInRange(1, 2); i > 0; --i)
        to.push_back(input.ConsumeRandomLengthString(64));
    for (int i = input.ConsumeIntegralInRange(0, 1); i > 0; --i)
        cc.push_back(input.ConsumeRandomLengthString(64));
    mail.setToRecipients(to);
    mail.setCcRecipients(cc);
    mail.setSubject(input.ConsumeRandomLengthString(128));
    const bool html = input.ConsumeBool();
    mail.setMessageBody(input.ConsumeRandomLengthString(256), html);
    struct Given {
        std::vector<uint8_t> data;
        std::string type;
    };
    std::vector<Given> attachments;
    // There are up to two attachments, each with a type, a name and up to 256 bytes. Only the type
    // and the bytes are kept for the checks below, so the name is never compared.
    for (int i = input.ConsumeIntegralInRange(0, 2); i > 0; --i) {
        const std::string type = input.ConsumeRandomLengthString(48);
        const std::string name = input.ConsumeRandomLengthString(48);
        std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange(0, 256));
        mail.addAttachmentData(bytes, type, name);
        attachments.push_back({bytes, type});
    }

    const auto text = mail.mimeMessage();
    // Each call tests whether the error text begins with one of the two accepted reasons. Any
    // other failure of mimeMessage stops the run.
    if (!text) {
        FUZZ_CHECK(text.error().message.rfind("Not a mail address", 0) == 0
                       || text.error().message.rfind("Not a MIME type", 0) == 0,
                   "a mail is refused for another reason: " + text.error().message);
        return 0;
    }
    // The written message is read back from memory, as a mail client would read it. Only the
    // message is kept past this point.
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(text->data(), text->size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    FUZZ_CHECK(message, "the mail written does not parse");

    checkRecipients(g_mime_message_get_to(message), to, "To");
    checkRecipients(g_mime_message_get_cc(message), cc, "Cc");
    FUZZ_CHECK(internet_address_list_length(g_mime_message_get_bcc(message)) == 0, "the mail has a Bcc line");
    FUZZ_CHECK(internet_address_list_length(g_mime_message_get_reply_to(message)) == 0, "the mail has a Reply-To line");
    // These are all the headers the message may carry, in lowercase. Each name read is lowercased
    // before lookup, so "Subject" and "SUBJECT" both match.
    static const std::set<std::string> ours{"from",         "to",           "cc",
                                            "subject",      "date",         "message-id",
                                            "mime-version", "content-type", "content-transfer-encoding"};
    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(message));
    for (int i = 0; i < g_mime_header_list_get_count(headers); ++i) {
        std::string name = g_mime_header_get_name(g_mime_header_list_get_header_at(headers, i));
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        FUZZ_CHECK(ours.count(name), "the mail has a header of someone else's: " + name);
    }

    GMimeObject* body = g_mime_message_get_mime_part(message);
    // Without attachments the body must be a single text part. With them it must be a multipart
    // whose first part is the text and whose later parts are the attachments, in the order they
    // were given.
    if (attachments.empty()) {
        FUZZ_CHECK(GMIME_IS_TEXT_PART(body), "a mail without attachments is not one text");
    } else {
        FUZZ_CHECK(GMIME_IS_MULTIPART(body), "a mail with attachments is not in parts");
        GMimeMultipart* parts = GMIME_MULTIPART(body);
        FUZZ_CHECK(g_mime_multipart_get_count(parts) == int(attachments.size()) + 1,
                   "the mail has another number of parts");
        FUZZ_CHECK(GMIME_IS_TEXT_PART(g_mime_multipart_get_part(parts, 0)), "the mail's first part is not its text");
        for (size_t i = 0; i < attachments.size(); ++i) {
            GMimeObject* part = g_mime_multipart_get_part(parts, int(i) + 1);
            FUZZ_CHECK(GMIME_IS_PART(part), "an attachment is not a part");
            const std::string& type = attachments[i].type;
            const auto slash = type.find('/');
            // A type without a slash must read back as application/octet-stream. For example,
            // "png" is expected as application/octet-stream, while "image/png" is expected as
            // major "image", minor "png".
            const std::string major = slash == std::string::npos ? "application" : type.substr(0, slash);
            const std::string minor = slash == std::string::npos ? "octet-stream" : type.substr(slash + 1);
            FUZZ_CHECK(g_mime_content_type_is_type(g_mime_object_get_content_type(part), major.c_str(), minor.c_str()),
                       "an attachment's type reads back differently: " + type);
            // The part's content, as fuzzsupport::contentOf takes it, must equal the bytes given,
            // byte for byte.
            FUZZ_CHECK(fuzzsupport::contentOf(GMIME_PART(part)) == attachments[i].data,
                       "an attachment's bytes read back differently");
        }
    }
    // The parsed message is released last, because the header list and parts above are taken from
    // it.
    g_object_unref(message);
    return 0;
}
