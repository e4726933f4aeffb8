/*
 * Registers the device's push token with the server, reports notifications as seen and followed,
 * and acts on notifications at launch or while the application runs. A token arrives as bytes,
 * becomes hex text, is kept in the user defaults and sent with the device's details. Later view
 * and click reports read that stored token back. Payloads go through PushPayload::read, and only
 * one that comes out with an address is opened or offered behind a View button. A store payload
 * opens the store sheet over the host's presenter, and the sheet's delegate callback dismisses it
 * from that presenter.
 */
#include "src/Classes/MakerServer/PushNotifications.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/RemoteNotifications.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "src/Classes/Controls/CallbackAlert.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Keys.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr char registrationPath[] = "/push/zentrix.php";
constexpr char viewReportPath[] = "/push/trackPushView.php";
constexpr char clickReportPath[] = "/push/trackPushClick.php";
}

std::string PushNotifications::stringWithDeviceToken(const std::vector<uint8_t>& token)
{
    // Each byte gives its high nibble and then its low one, so {0x0A, 0xFF} gives "0AFF"; an empty
    // token gives an empty string.
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t byte : token) {
        text += hex[byte >> 4];
        text += hex[byte & 0xF];
    }
    return text;
}

void PushNotifications::didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& token)
{
    const std::string text = stringWithDeviceToken(token);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setString(text, keys::devicePushToken);
    // A failed save is only logged: the registration request still goes out with the token in
    // hand.
    if (Result<void> saved = defaults.synchronize(); !saved)
        zlog::error("Push token not saved: ", saved.error().message);
    setAPS_DeviceID_Script(text);
}

void PushNotifications::setAPS_DeviceID_Script(const std::string& token)
{
    const ui::Device& device = ui::Device::current();
    // Sent on each registration; the interface idiom goes as its integer value and the version as
    // the compiled constant.
    m_server.report(registrationPath,
                    {{"uid", token},
                     {"n", device.name()},
                     {"sn", device.systemName()},
                     {"sv", device.systemVersion()},
                     {"m", device.model()},
                     {"lm", device.localizedModel()},
                     {"ui", std::to_string(int(device.userInterfaceIdiom()))},
                     {"ifv", device.identifierForVendor()},
                     {"av", std::to_string(applicationVersion)}});
}

void PushNotifications::track(const std::string& path)
{
    // The token comes from the defaults rather than a member, so each report carries whatever the
    // last registration stored.
    const std::string token = settings::readString(UserDefaults::standardUserDefaults(), keys::devicePushToken);
    m_server.report(path, {{"uid", token}, {"appid", std::to_string(reportApplicationId)}});
}

void PushNotifications::trackPushReceived() { track(viewReportPath); }

void PushNotifications::trackPushClicked() { track(clickReportPath); }

void PushNotifications::handleLaunchOptions(const plist::Dict& launchOptions)
{
    auto carried = launchOptions.find(RemoteNotifications::launchOptionsRemoteNotificationKey);
    // A launch without that entry, or with one that is not a dictionary, ends here.
    const plist::Dict* payload = carried == launchOptions.end() ? nullptr : carried->second.dictPtr();
    if (!payload)
        return;
    const PushPayload read = PushPayload::read(*payload);
    // Only a payload that PushPayload::read accepted has an address; any other is neither reported
    // nor opened.
    if (!read.address)
        return;
    // A launch through a notification counts as both seeing and following it, reported in that
    // order before the address opens.
    trackPushReceived();
    trackPushClicked();
    ui::Application::shared().openURL(*read.address);
}

void PushNotifications::didReceiveRemoteNotification(const plist::Dict& payload)
{
    const PushPayload read = PushPayload::read(payload);
    auto alert = CallbackAlert::create(localized("Notification"), read.alert);
    // The buttons hold a weak reference, so an alert that outlives this object does nothing when
    // tapped.
    std::weak_ptr<PushNotifications> weakSelf = weak_from_this();
    if (read.address) {
        // Worked out now and captured by value with the payload, because the View action runs
        // later.
        const bool store = read.param == PushPayload::paramStore;
        alert->addButtonWithTitle(localized("View"), [weakSelf, store, read] {
            auto self = weakSelf.lock();
            if (!self)
                return;
            // Either button clears the host's pending-push flag.
            self->m_host.setGotPush(false);
            self->trackPushClicked();
            if (store)
                self->openStoreSheet(read.value);
            else
                ui::Application::shared().openURL(*read.address);
        });
    }
    alert->alert()->setButtonLayout(ui::AlertButtonLayout::Stacked);
    alert->addButtonWithTitle(localized("Close"), [weakSelf] {
        if (auto self = weakSelf.lock())
            self->m_host.setGotPush(false);
    });
    alert->show();
    // Reported as seen once the alert shows, whether or not it has a View button.
    trackPushReceived();
}

void PushNotifications::openStoreSheet(const std::string& storeIdentifier)
{
    // Without a presenter function, or when it answers null, no store sheet is shown.
    auto presenter = m_host.presenter ? m_host.presenter() : nullptr;
    if (!presenter)
        return;
    auto store = std::make_shared<StoreProductViewController>();
    // The sheet's finish comes back to productViewControllerDidFinish, which dismisses it from the
    // same presenter.
    store->sheet().setDelegate(weak_from_this());
    // A failed load is only logged; the sheet is presented either way.
    store->sheet().loadProductWithIdentifier(storeIdentifier, [](Result<void> loaded) {
        if (!loaded)
            zlog::error("Error ", loaded.error().message, " with User Info ", loaded.error().code, ".");
    });
    presenter->presentViewController(store, true);
}

void PushNotifications::productViewControllerDidFinish(StoreProductSheet&)
{
    if (auto presenter = m_host.presenter ? m_host.presenter() : nullptr)
        presenter->dismissViewController(true);
}
