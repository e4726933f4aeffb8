/*
 * Acts on the promotion dialog's answer and on the store sheet closing. It stores the answer in
 * user defaults and uses the host's callbacks for reachability and dismissal. Option 1 zeroes the
 * launch counter under keys::countv699; every other option sets the shown flag; option 0 also
 * opens the store page when the store host is reachable.
 */
#include "src/Classes/Capture/CapturePromotion.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/app/Application.h"
#include "src/Classes/Keys.h"

namespace {

constexpr char promoShownKey[] = "promo_showed_pz";

}

void CapturePromotion::promoSelectedOption(int option)
{
    zlog::info("promoSelectedOption ", option);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // Only option 1 brings the dialog back later, by starting its count again; 0, 2 or any other
    // value sets the shown flag for good.
    if (option == 1)
        defaults.setInteger(0, keys::countv699);
    else
        defaults.setBool(true, promoShownKey);
    // A failed synchronize is only logged; the store page step below still runs.
    if (Result<void> saved = defaults.synchronize(); !saved)
        zlog::error(option == 1 ? "Launch count" : "Promotion answer", " not saved: ", saved.error().message);
    // Both host callbacks are optional: without isReachable, option 0 opens nothing.
    if (option == 0 && m_host.isReachable && m_host.isReachable(storeWebHost))
        ui::Application::shared().openURL(std::string("https://") + storeWebHost
                                          + "/WebObjects/MZStore.woa/wa/viewSoftware?id=" + promotedStoreIdentifier
                                          + "&mt=8");
}

// Whichever sheet closed, the host dismisses what it presented; without the callback nothing
// happens.
void CapturePromotion::productViewControllerDidFinish(StoreProductSheet&)
{
    if (m_host.dismissPresented)
        m_host.dismissPresented();
}
