/*
 * Holds the shared helpers: a hop to the main thread, a one-button alert with no delegate, and a
 * label font sized by device kind.
 */
#include "src/Classes/MVLib/MVLibSources/UIElements/Utils.h"

#include "platform/ui/app/Device.h"
#include "platform/ui/controls/AlertView.h"

#include <memory>
#include <utility>

void Utils::executeBlockInMainThread(dispatch::Block block)
{
    // On the main thread the block runs synchronously, so callers there see its effects on return.
    if (dispatch::isMainThread())
        block();
    else
        dispatch::mainQueue().async(std::move(block));
}

void Utils::showOKAlert(const std::string& title, const std::string& message, bool)
{
    std::make_shared<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>{}, "OK")->show();
}

Font Utils::defaultFontForMainScreenLabels()
{
    return Font::named("TradeGothicLTCom-BdCn20", ui::Device::current().isPad() ? 20 : 12);
}
