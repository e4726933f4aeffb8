#pragma once
#include "platform/foundation/Result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MailComposer;

enum class MailComposeResult { Cancelled, Saved, Sent, Failed };

class MailComposerDelegate {
public:
    virtual ~MailComposerDelegate() = default;
    // `error` is set with Failed only.
    virtual void mailComposeControllerDidFinish(MailComposer&, MailComposeResult, const std::optional<Error>& /*error*/)
    {
    }
};

struct MailAttachment {
    std::vector<uint8_t> data;
    std::string mimeType;
    std::string fileName;
};

// The mail composer: the caller fills in a mail; the user (tests, the script driver) sends it, saves it as a
// draft or cancels. Sending builds a MIME message and hands it to the outbox, a folder of ".eml" files under the
// home's Mail folder; a draft goes to Mail/Drafts. The delegate hears the outcome once.
class MailComposer {
public:
    // Whether the device has a mail account to send from (the system's side decides; yes unless told otherwise).
    static bool canSendMail();
    static void setCanSendMail(bool canSend);
    // The account's address, the sender of every mail.
    static std::string senderAddress();
    static void setSenderAddress(std::string address);
    static std::filesystem::path outboxFolder();
    static std::filesystem::path draftsFolder();

    void setMailComposeDelegate(std::weak_ptr<MailComposerDelegate> delegate) { m_delegate = std::move(delegate); }

    void setToRecipients(std::vector<std::string> recipients) { m_to = std::move(recipients); }
    void setCcRecipients(std::vector<std::string> recipients) { m_cc = std::move(recipients); }
    void setBccRecipients(std::vector<std::string> recipients) { m_bcc = std::move(recipients); }
    void setSubject(std::string subject) { m_subject = std::move(subject); }
    void setMessageBody(std::string body, bool isHTML)
    {
        m_body = std::move(body);
        m_bodyIsHTML = isHTML;
    }
    void addAttachmentData(std::vector<uint8_t> data, std::string mimeType, std::string fileName)
    {
        m_attachments.push_back({std::move(data), std::move(mimeType), std::move(fileName)});
    }

    const std::vector<std::string>& toRecipients() const { return m_to; }
    const std::string& subject() const { return m_subject; }
    const std::string& messageBody() const { return m_body; }
    bool isBodyHTML() const { return m_bodyIsHTML; }
    const std::vector<MailAttachment>& attachments() const { return m_attachments; }

    // The mail as a MIME message (RFC 5322 text). An address that is not a plain addr-spec (dot-atom "@"
    // dot-atom, ASCII) and an attachment type that is not "type/subtype" of two tokens are errors, so nothing
    // from the caller can add a header of its own or a recipient no reader sees. An attachment without a slash
    // in its type goes as "application/octet-stream".
    Result<std::string> mimeMessage() const;

    // The user's side. Each finishes the composer and tells the delegate; once finished, further calls do nothing.
    // A mail that cannot be sent or saved (the disk is full) is told to the user in an alert, whichever screen
    // asked for the mail, before the delegate hears Failed.
    void send();
    void saveDraft();
    void cancel();
    bool isFinished() const { return m_finished; }
    // Where send() or saveDraft() wrote the message.
    const std::filesystem::path& writtenFile() const { return m_writtenFile; }

private:
    // `attempted`: Sent or Saved, what a Failed result failed to do.
    void finish(MailComposeResult result, const std::optional<Error>& error = std::nullopt,
                MailComposeResult attempted = MailComposeResult::Sent);
    static void showFailure(const Error& error, MailComposeResult attempted);
    void writeTo(const std::filesystem::path& folder, MailComposeResult onSuccess);

    std::weak_ptr<MailComposerDelegate> m_delegate;
    std::vector<std::string> m_to, m_cc, m_bcc;
    std::string m_subject;
    std::string m_body;
    bool m_bodyIsHTML = false;
    std::vector<MailAttachment> m_attachments;
    bool m_finished = false;
    std::filesystem::path m_writtenFile;
};
