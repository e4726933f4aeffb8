#pragma once
#include "platform/services/StoreProductSheet.h"
#include "src/Classes/PromoView/PromoView.h"

#include <functional>
#include <string>

// The capture screen's answer to the promotion dialog (buy: the store page when the store is reachable; later:
// the launch count starts again; no: never again) and to the store sheet it presented being closed.
class CapturePromotion : public PromoViewDelegate, public StoreProductSheetDelegate {
public:
    struct Host {
        std::function<bool(const std::string& hostName)> isReachable;
        std::function<void()> dismissPresented;
    };

    static constexpr char storeWebHost[] = "itunes.apple.com";
    static constexpr char promotedStoreIdentifier[] = "1460715530";

    explicit CapturePromotion(Host host) : m_host(std::move(host)) {}

    bool respondsToPromoSelectedOption() const override { return true; }
    void promoSelectedOption(int option) override;
    void productViewControllerDidFinish(StoreProductSheet& sheet) override;

private:
    Host m_host;
};
