#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/PlistValue.h"
#include "platform/services/MailComposer.h"
#include "src/Classes/MoreView/OtherAppSheet.h"

namespace ui {
class TableView;
class ViewController;
}

// The Settings screen's Support rows and other applications: the support mail (the composer, or the mail
// application without one), the review page, and another application's store sheet. Main thread.
class SettingsSupport : public MailComposerDelegate, public std::enable_shared_from_this<SettingsSupport> {
public:
    struct Host {
        std::function<bool(const std::string& hostName)> isReachable;
        // How the mail names the device: its model name, or its machine identifier when the model has no name.
        std::function<std::string()> deviceName;
    };

    // `screen` presents the composer.
    SettingsSupport(Host host, ui::ViewController& screen, ui::TableView& table);

    void sendSupportMail();
    void reviewApp();
    // The store sheet of `app` (a dictionary with "appleid"); unreachable, its row stays selected.
    void goToApp(const plist::Value& app);
    OtherAppSheet& otherAppSheet() { return *m_otherAppSheet; }

    void mailComposeControllerDidFinish(MailComposer&, MailComposeResult, const std::optional<Error>&) override;

private:
    void displayComposerSheet();
    void launchMailAppOnDevice();

    Host m_host;
    ui::ViewController& m_screen;
    ui::TableView& m_table;
    const std::shared_ptr<OtherAppSheet> m_otherAppSheet;
    std::weak_ptr<ui::ViewController> m_mailSheet;
};
