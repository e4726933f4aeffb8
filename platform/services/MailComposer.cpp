#include "platform/services/MailComposer.h"

#include "platform/foundation/Beneath.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/WallClock.h"
#include "platform/ui/controls/AlertView.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>

namespace {

std::mutex s_mutex;   // guards the account settings below
bool s_canSendMail = true;
std::string s_senderAddress = "user@localhost";

// Drops a GObject reference when it goes out of scope.
template<typename T>
struct GObjectRef {
    T* object;
    explicit GObjectRef(T* o) : object(o) {}
    ~GObjectRef()
    {
        if (object)
            g_object_unref(object);
    }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
};

void initialiseGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

bool isAtext(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || (c != 0 && std::strchr("!#$%&'*+-/=?^_`{|}~", c) != nullptr);
}

// RFC 5322's dot-atom: atoms of atext joined by single dots, none at either end.
bool isDotAtom(std::string_view text)
{
    if (text.empty() || text.front() == '.' || text.back() == '.' || text.find("..") != std::string_view::npos)
        return false;
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c == '.' || isAtext(c); });
}

// An addr-spec in its plain form, dot-atom "@" dot-atom, no longer than a mail path may be (254). Quoted local
// parts and bracketed domains are addresses too, but no photo is ever mailed to one, and refusing them keeps
// every recipient a line any reader takes as one.
bool isPlainAddress(const std::string& address)
{
    const auto at = address.rfind('@');
    if (at == std::string::npos || address.size() > 254)
        return false;
    return isDotAtom(std::string_view(address).substr(0, at)) && isDotAtom(std::string_view(address).substr(at + 1));
}

// RFC 2045's token: visible ASCII but the separators.
bool isMimeToken(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return c > 0x20 && c < 0x7F && !std::strchr("()<>@,;:\\\"/[]?=", c);
    });
}

Result<void> addMailboxes(GMimeMessage* message, GMimeAddressType type, const std::vector<std::string>& addresses)
{
    for (const std::string& address : addresses) {
        if (!isPlainAddress(address))
            return makeError("Not a mail address: \"" + address + "\"");
        // A domain label in "xn--" form is read as the name it encodes, and written out again from that name: one
        // that encodes plain characters ("xn--pyg" is "(") would come out as another line than the address given,
        // read by a mail client as other recipients or none. Only an address that comes back as it went is kept.
        GObjectRef<InternetAddress> mailbox(internet_address_mailbox_new(nullptr, address.c_str()));
        const char* written = internet_address_mailbox_get_idn_addr(INTERNET_ADDRESS_MAILBOX(mailbox.object));
        if (!written || g_ascii_strcasecmp(written, address.c_str()) != 0)
            return makeError("Not a mail address: \"" + address + "\"");
        internet_address_list_add(g_mime_message_get_addresses(message, type), mailbox.object);
    }
    return {};
}

// Line breaks in a header text would end the header: they become spaces.
std::string oneLine(std::string text)
{
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

std::string uniqueFileName()
{
    static std::atomic<unsigned> counter{0};
    return std::to_string(microsecondsSince1970()) + "-" + std::to_string(counter++) + ".eml";
}

}

bool MailComposer::canSendMail()
{
    std::lock_guard lock(s_mutex);
    return s_canSendMail;
}

void MailComposer::setCanSendMail(bool canSend)
{
    std::lock_guard lock(s_mutex);
    s_canSendMail = canSend;
}

std::string MailComposer::senderAddress()
{
    std::lock_guard lock(s_mutex);
    return s_senderAddress;
}

void MailComposer::setSenderAddress(std::string address)
{
    std::lock_guard lock(s_mutex);
    s_senderAddress = std::move(address);
}

std::filesystem::path MailComposer::outboxFolder() { return paths::home() / "Mail" / "Outbox"; }
std::filesystem::path MailComposer::draftsFolder() { return paths::home() / "Mail" / "Drafts"; }

Result<std::string> MailComposer::mimeMessage() const
{
    initialiseGMime();
    GObjectRef<GMimeMessage> message(g_mime_message_new(TRUE));
    if (Result<void> ok = addMailboxes(message.object, GMIME_ADDRESS_TYPE_FROM, {senderAddress()}); !ok)
        return ok.error();
    if (Result<void> ok = addMailboxes(message.object, GMIME_ADDRESS_TYPE_TO, m_to); !ok)
        return ok.error();
    if (Result<void> ok = addMailboxes(message.object, GMIME_ADDRESS_TYPE_CC, m_cc); !ok)
        return ok.error();
    if (Result<void> ok = addMailboxes(message.object, GMIME_ADDRESS_TYPE_BCC, m_bcc); !ok)
        return ok.error();
    g_mime_message_set_subject(message.object, oneLine(m_subject).c_str(), "utf-8");

    GDateTime* now = g_date_time_new_now_local();
    g_mime_message_set_date(message.object, now);
    g_date_time_unref(now);
    char* messageID = g_mime_utils_generate_message_id("localhost");
    g_mime_message_set_message_id(message.object, messageID);
    g_free(messageID);

    GObjectRef<GMimeTextPart> text(g_mime_text_part_new_with_subtype(m_bodyIsHTML ? "html" : "plain"));
    g_mime_text_part_set_text(text.object, m_body.c_str());
    g_mime_text_part_set_charset(text.object, "utf-8");

    if (m_attachments.empty()) {
        g_mime_message_set_mime_part(message.object, GMIME_OBJECT(text.object));
    } else {
        GObjectRef<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.object, GMIME_OBJECT(text.object));
        for (const MailAttachment& attachment : m_attachments) {
            const auto slash = attachment.mimeType.find('/');
            const std::string type = slash == std::string::npos ? "application" : attachment.mimeType.substr(0, slash);
            const std::string subtype =
                slash == std::string::npos ? "octet-stream" : attachment.mimeType.substr(slash + 1);
            // The type goes into the part's header as it is: anything but two tokens could end that header.
            if (!isMimeToken(type) || !isMimeToken(subtype))
                return makeError("Not a MIME type: \"" + attachment.mimeType + "\"");
            GObjectRef<GMimePart> part(g_mime_part_new_with_type(type.c_str(), subtype.c_str()));
            g_mime_part_set_filename(part.object, oneLine(attachment.fileName).c_str());
            // An empty vector may have no buffer at all, which GMime refuses: an empty attachment is an empty stream.
            GObjectRef<GMimeStream> stream(
                attachment.data.empty()
                    ? g_mime_stream_mem_new()
                    : g_mime_stream_mem_new_with_buffer(reinterpret_cast<const char*>(attachment.data.data()),
                                                        attachment.data.size()));
            GObjectRef<GMimeDataWrapper> content(
                g_mime_data_wrapper_new_with_stream(stream.object, GMIME_CONTENT_ENCODING_DEFAULT));
            g_mime_part_set_content(part.object, content.object);
            g_mime_part_set_content_encoding(part.object, GMIME_CONTENT_ENCODING_BASE64);
            g_mime_multipart_add(mixed.object, GMIME_OBJECT(part.object));
        }
        g_mime_message_set_mime_part(message.object, GMIME_OBJECT(mixed.object));
    }

    char* textOut = g_mime_object_to_string(GMIME_OBJECT(message.object), nullptr);
    if (!textOut)
        return makeError("The mail could not be written out");
    std::string result = textOut;
    g_free(textOut);
    return result;
}

void MailComposer::send() { writeTo(outboxFolder(), MailComposeResult::Sent); }

void MailComposer::saveDraft() { writeTo(draftsFolder(), MailComposeResult::Saved); }

void MailComposer::cancel()
{
    if (!m_finished)
        finish(MailComposeResult::Cancelled);
}

void MailComposer::writeTo(const std::filesystem::path& folder, MailComposeResult onSuccess)
{
    if (m_finished)
        return;
    Result<std::string> message = mimeMessage();
    if (!message)
        return finish(MailComposeResult::Failed, message.error(), onSuccess);

    // The outbox and the drafts are the mail system's folders: a link in their place is refused, never written
    // through.
    if (Result<void> made = beneath::makeFolders(folder); !made)
        return finish(MailComposeResult::Failed, made.error(), onSuccess);
    const std::filesystem::path file = folder / uniqueFileName();
    const std::string& text = *message;
    Result<void> written =
        files::writeAtomically(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    if (!written)
        return finish(MailComposeResult::Failed, written.error(), onSuccess);
    m_writtenFile = file;
    finish(onSuccess);
}

void MailComposer::finish(MailComposeResult result, const std::optional<Error>& error, MailComposeResult attempted)
{
    m_finished = true;
    if (error) {
        zlog::warning(attempted == MailComposeResult::Saved ? "Mail draft not saved: " : "Mail not sent: ",
                      error->message);
        showFailure(*error, attempted);
    }
    if (auto delegate = m_delegate.lock())
        delegate->mailComposeControllerDidFinish(*this, result, error);
}

void MailComposer::showFailure(const Error& error, MailComposeResult attempted)
{
    // The reason as the person can act on it; the error's own text names files of the outbox.
    const bool draft = attempted == MailComposeResult::Saved;
    std::string message;
    if (files::isOutOfSpace(error))
        message = draft ? localized("There is not enough space on this device to save the draft. Please delete some "
                                    "photos or videos and try again.")
                        : localized("There is not enough space on this device to send the mail. Please delete some "
                                    "photos or videos and try again.");
    else if (error.code == ELOOP)   // the folder replaced by a symbolic link, which nothing is written through
        message = draft ? localized("The draft could not be saved: the drafts folder is a link, not this "
                                    "application's folder, and nothing is written through it.")
                        : localized("The mail could not be sent: the outbox is a link, not this application's "
                                    "folder, and nothing is written through it.");
    else
        message = draft ? localized("The draft could not be saved. Please try again.")
                        : localized("The mail could not be sent. Please try again.");
    auto alert = std::make_shared<ui::AlertView>(localized(draft ? "Draft Not Saved" : "Mail Not Sent"), message,
                                                 std::weak_ptr<ui::AlertViewDelegate>(), localized("OK"));
    alert->show();
}
