/*
 * Names the machines the screen sweeps run on and checks them against routes: two fixed
 * identifiers, the catalogue phone with the least screen area, and whether a machine's system
 * meets every step of a route's path.
 */
#include "tests/zentrix_app/SweepDevices.h"

#include "platform/ui/app/DeviceModel.h"

#include <cstdlib>

namespace sweepdevices {

std::string defaultPhone() { return "iPhone16,1"; }

std::string smallestPhone()
{
    const ui::DeviceModel* smallest = nullptr;
    for (const ui::DeviceModel& model : ui::DeviceModel::catalogue()) {
        const double area = model.screenSize.width * model.screenSize.height;
        // Strict less-than keeps the first phone found when two share the smallest area.
        if (model.idiom == ui::UserInterfaceIdiom::Phone
            && (!smallest || area < smallest->screenSize.width * smallest->screenSize.height))
            smallest = &model;
    }
    // With no phone in the catalogue, the default phone stands in.
    return smallest ? smallest->machineIdentifier : defaultPhone();
}

std::string tablet() { return "iPad13,8"; }

bool offers(const std::string& machine, const screenroutes::ScreenRoute& route)
{
    const std::optional<ui::DeviceModel> model = ui::DeviceModel::find(machine);
    if (!model)
        return false;
    // atoi takes only the leading number, so "17.2" gives 17; a version without one gives 0.
    const int system = std::atoi(model->systemVersion.c_str());
    // One step needing a later system than the machine has refuses the whole route.
    for (const screenroutes::ScreenRoute* on : screenroutes::path(route))
        if (system < on->leastSystemVersion)
            return false;
    return true;
}

}
