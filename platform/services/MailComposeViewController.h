#pragma once
#include "platform/services/MailComposer.h"
#include "platform/ui/app/ViewController.h"

#include <memory>

namespace ui {
class Button;
class Label;
class View;
class WebView;
}

// The mail composer's sheet: the mail as the user sees it before it goes (recipients, subject, attachments and
// the body), with Cancel and Send at its top. Either button finishes the composer, whose delegate closes the sheet.
class MailComposeViewController : public ui::ViewController {
public:
    MailComposeViewController() { setModalPresentationStyle(ui::ModalPresentationStyle::PageSheet); }

    MailComposer& composer() { return m_composer; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    MailComposer m_composer;
    std::shared_ptr<ui::Button> m_cancel;
    std::shared_ptr<ui::Button> m_send;
    std::shared_ptr<ui::Label> m_to;
    std::shared_ptr<ui::Label> m_subject;
    std::shared_ptr<ui::Label> m_attachments;
    std::shared_ptr<ui::WebView> m_body;
    std::shared_ptr<ui::View> m_rule;
};
