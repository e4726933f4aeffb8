#pragma once
#include "platform/services/MailComposer.h"
#include "platform/ui/ViewController.h"

#include <memory>

// The mail composer's sheet: presented modally by a screen, it shows the mail the caller filled in until the
// user sends it, saves it or cancels (through composer()); the composer's delegate then dismisses it.
class MailComposeViewController : public ui::ViewController {
public:
    MailComposeViewController() { setModalPresentationStyle(ui::ModalPresentationStyle::PageSheet); }

    MailComposer& composer() { return m_composer; }

private:
    MailComposer m_composer;
};
