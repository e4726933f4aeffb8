/*
 * Implements ServerRequests by delegation alone. Launch options, the device token and received
 * notifications go to PushNotifications, and both promotion-link requests go to PromotionEntries.
 */
#pragma once
#include "src/Classes/MakerServer/PromotionEntries.h"
#include "src/Classes/MakerServer/PushNotifications.h"
#include "src/Classes/MakerServer/ServerRequests.h"

#include <memory>

// The shell's requests to the maker's server: push notifications and the promotion entries.
class MakerServerRequests : public ServerRequests {
public:
    // The forwarding methods dereference both pointers, so each must be non-null.
    MakerServerRequests(std::shared_ptr<PushNotifications> push, std::shared_ptr<PromotionEntries> promotions)
        : m_push(std::move(push)), m_promotions(std::move(promotions))
    {
    }

    void handleLaunchOptions(const plist::Dict& launchOptions) override { m_push->handleLaunchOptions(launchOptions); }
    void getPromoLinks() override { m_promotions->getPromoLinks(); }
    void getPromo2Links() override { m_promotions->getPromo2Links(); }
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& token) override
    {
        m_push->didRegisterForRemoteNotificationsWithDeviceToken(token);
    }
    void didReceiveRemoteNotification(const plist::Dict& payload) override
    {
        m_push->didReceiveRemoteNotification(payload);
    }

private:
    std::shared_ptr<PushNotifications> m_push;
    std::shared_ptr<PromotionEntries> m_promotions;
};
