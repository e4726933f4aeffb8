#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/services/StoreProductSheet.h"
#include "src/Classes/MakerServer/MakerServer.h"
#include "src/Classes/MakerServer/PushPayload.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class ViewController;
}

// Remote notifications with the maker's server: the device's registration, the notifications that open the
// store page of another application or a web address, and the reports that one was seen and followed.
class PushNotifications : public StoreProductSheetDelegate, public std::enable_shared_from_this<PushNotifications> {
public:
    // What it needs of the shell.
    struct Host {
        std::function<void(bool)> setGotPush;
        // The screen the store sheet is presented from (the capture screen); may answer null.
        std::function<std::shared_ptr<ui::ViewController>()> presenter;
    };

    static constexpr int applicationVersion = 699;
    static constexpr int reportApplicationId = 1;

    PushNotifications(MakerServer server, Host host) : m_server(std::move(server)), m_host(std::move(host)) {}

    // Two upper-case hexadecimal digits per byte.
    static std::string stringWithDeviceToken(const std::vector<uint8_t>& token);

    // Keeps the token under "DEVICE_PUSH_TOKEN" and registers it with the server.
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& token);
    // The registration request with the token and the device's details.
    void setAPS_DeviceID_Script(const std::string& token);
    // A notification that launched the application: reported as seen and followed, then opened.
    void handleLaunchOptions(const plist::Dict& launchOptions);
    // A notification while the application runs: the alert, and the report that it was seen.
    void didReceiveRemoteNotification(const plist::Dict& payload);
    void trackPushReceived();
    void trackPushClicked();

    void productViewControllerDidFinish(StoreProductSheet&) override;

private:
    void track(const std::string& path);
    void openStoreSheet(const std::string& storeIdentifier);

    MakerServer m_server;
    Host m_host;
};
