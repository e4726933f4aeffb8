#include "src/Classes/MVLib/MVLibSources/UIElements/Utils.h"

#include <utility>

void Utils::executeBlockInMainThread(dispatch::Block block)
{
    if (dispatch::isMainThread())
        block();
    else
        dispatch::mainQueue().async(std::move(block));
}
