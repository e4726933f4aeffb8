/*
 * Turns the six manual-control values into comma-separated text and back, and into a multi-line
 * listing for display or logs.
 */
#include "src/ManualControlsInfo.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>

std::string ManualControlsInfo::stringEncodedInfo() const
{
    char text[256];
    // %f writes six decimals, so very small values lose precision when passed through
    // manualControlObjectFromString.
    std::snprintf(text, sizeof text, "%f,%f,%f,%f,%f,%f", shutterSpeed, focalDistance, iso, bias, temperature, tint);
    return text;
}

ManualControlsInfo ManualControlsInfo::manualControlObjectFromString(const std::string& text)
{
    ManualControlsInfo info;
    const std::array<float*, 6> fields = {&info.shutterSpeed, &info.focalDistance, &info.iso,
                                          &info.bias,         &info.temperature,   &info.tint};
    std::istringstream parts(text);
    std::string part;
    for (float* field : fields) {
        if (!std::getline(parts, part, ','))
            break;
        *field = std::strtof(part.c_str(), nullptr);
    }
    return info;
}

std::string ManualControlsInfo::description() const
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "\nShutter Speed: %f,\nFocal Distance: %f,\nISO: %f,\nBIAS: %f,\nTemperature: %f,\nTint:%f\n",
                  shutterSpeed, focalDistance, iso, bias, temperature, tint);
    return text;
}
