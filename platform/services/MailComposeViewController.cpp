/*
 * Builds the mail sheet in code: a bar with Cancel and Send, lines for recipients, subject and
 * attachments, a rule, and a web view for the body. loadView makes and wires the views once;
 * viewWillAppear copies the composer's current contents into them; viewDidLayoutSubviews stacks
 * the visible lines under the bar and gives the body the rest of the height. The buttons forward
 * to the composer's send or cancel.
 */
#include "platform/services/MailComposeViewController.h"

#include "platform/ui/app/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/WebView.h"

namespace {

constexpr double barHeight = 56;
constexpr double lineHeight = 36;

// Plain text shown by the web view as it reads: markup characters escaped, line breaks kept.
std::string pageOfText(const std::string& text)
{
    // For example, "a<b" followed by a line break and "c" becomes "a&lt;b<br/>c".
    std::string page;
    for (char c : text) {
        if (c == '&')
            page += "&amp;";
        else if (c == '<')
            page += "&lt;";
        else if (c == '>')
            page += "&gt;";
        else if (c == '\n')
            page += "<br/>";
        else
            page += c;
    }
    return page;
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator)
{
    // The separator goes only between parts: {"a", "b"} with ", " gives "a, b", and no parts give
    // "".
    std::string text;
    for (const auto& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

}

void MailComposeViewController::loadView()
{
    auto root = std::make_shared<ui::View>(Rect{{0, 0}, ui::Screen::main().bounds().size});
    root->setBackgroundColor(Color::white(1));
    root->setAccessibilityIdentifier("mail-composer");
    // Both helpers capture root by reference and are used only while loadView runs.
    auto button = [&](const char* title, const char* identifier, bool bold) {
        auto b = ui::Button::create(ui::ButtonType::System);
        b->setTitle(title, ui::ControlState::Normal);
        b->setAccessibilityIdentifier(identifier);
        if (bold)
            b->titleLabel().setFont(Font::boldSystemFont(17));
        root->addSubview(b);
        return b;
    };
    m_cancel = button("Cancel", "mail-cancel", false);
    m_send = button("Send", "mail-send", true);
    auto label = [&](Color colour) {
        auto l = std::make_shared<ui::Label>();
        l->setTextColor(colour);
        root->addSubview(l);
        return l;
    };
    m_to = label(Color::black());
    m_subject = label(Color::black());
    m_attachments = label(Color::white(0.45));
    m_rule = std::make_shared<ui::View>();
    m_rule->setBackgroundColor(Color::white(0.8));
    root->addSubview(m_rule);
    m_body = std::make_shared<ui::WebView>();
    m_body->setAccessibilityIdentifier("mail-body");
    root->addSubview(m_body);
    setView(root);

    // A weak pointer keeps the buttons' actions from holding the controller that holds the
    // buttons. The cast takes the controller to be a MailComposeViewController.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto finish = [weak](bool send) {
        return [weak, send](ui::Control&) {
            if (auto self = std::static_pointer_cast<MailComposeViewController>(weak.lock()))
                send ? self->m_composer.send() : self->m_composer.cancel();
        };
    };
    m_cancel->addAction(ui::ControlEvent::TouchUpInside, finish(false));
    m_send->addAction(ui::ControlEvent::TouchUpInside, finish(true));
}

// The caller fills the mail in before presenting it: the sheet shows it as it then is.
void MailComposeViewController::viewWillAppear(bool)
{
    m_to->setText("To: " + joined(m_composer.toRecipients(), ", "));
    m_subject->setText("Subject: " + m_composer.subject());
    std::vector<std::string> names;
    for (const auto& attachment : m_composer.attachments())
        names.push_back(attachment.fileName);
    // For example, one file gives "1 attachment: a.pdf" and two give "2 attachments: a.pdf,
    // b.png".
    m_attachments->setText(names.empty() ? ""
                                         : std::to_string(names.size())
                                   + (names.size() == 1 ? " attachment: " : " attachments: ") + joined(names, ", "));
    // Hidden when there are no attachments, so the layout skips the line and the rule and body
    // move up.
    m_attachments->setHidden(names.empty());
    const std::string& body = m_composer.messageBody();
    // An HTML body goes to the web view as it is; plain text is escaped first.
    m_body->loadHTMLString(m_composer.isBodyHTML() ? body : pageOfText(body));
    // Showing or hiding the attachments line changes where the rule and body sit, so a fresh
    // layout is needed.
    view().setNeedsLayout();
}

void MailComposeViewController::viewDidLayoutSubviews()
{
    const Rect b = view().bounds();
    m_cancel->setFrame({8, 0, 80, barHeight});
    // Each button is 80 wide and inset 8 points; on a 390-wide view Send starts at 302.
    m_send->setFrame({b.width() - 88, 0, 80, barHeight});
    double y = barHeight;
    // Each visible line takes 36 points below the 56-point bar: with all three shown y ends at
    // 164, so the rule sits at 168 and the body starts at 169; with no attachments y ends at 128.
    for (ui::Label* line : {m_to.get(), m_subject.get(), m_attachments.get()}) {
        if (line->isHidden())
            continue;
        line->setFrame({16, y, b.width() - 32, lineHeight});
        y += lineHeight;
    }
    m_rule->setFrame({0, y + 4, b.width(), 1});
    m_body->setFrame({0, y + 5, b.width(), b.height() - y - 5});
}
