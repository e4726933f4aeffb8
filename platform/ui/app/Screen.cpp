/*
 * Keeps one display object for the process, sized and scaled from the default device model on
 * first use.
 */
#include "platform/ui/app/Screen.h"

#include "platform/ui/app/DeviceModel.h"

#include <algorithm>

namespace ui {

Screen& Screen::main()
{
    static Screen screen;
    return screen;
}

Screen::Screen()
{
    const DeviceModel& model = DeviceModel::defaultModel();
    configure(model.screenSize, model.scale);
}

// Values outside 0 to 1 are pinned: 1.4 stores 1.
void Screen::setBrightness(double brightness) { m_brightness = std::clamp(brightness, 0.0, 1.0); }

void Screen::configure(Size points, double scale)
{
    m_size = points;
    m_scale = scale;
}

}
