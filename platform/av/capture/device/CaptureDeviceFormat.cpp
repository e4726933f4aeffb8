/*
 * Works out summaries from a format's fixed fields: the highest frame rate, whether a frame
 * duration fits any frame-rate range, and a printable description.
 */
#include "platform/av/capture/device/CaptureDeviceFormat.h"

#include <algorithm>
#include <cstdio>

namespace av {

// Starts from 0, so a format with no ranges reports 0; with ranges 1-30 and 1-120 it reports 120.
double CaptureDeviceFormat::highestFrameRate() const
{
    double highest = 0;
    for (const auto& range : m_fields.frameRateRanges)
        highest = std::max(highest, range.maxFrameRate);
    return highest;
}

bool CaptureDeviceFormat::supportsFrameDuration(const MediaTime& duration) const
{
    // A small tolerance: 1/30 and 0.0333333 name the same rate.
    double seconds = duration.seconds();
    // Each range's bounds are widened by 1e-9 s at both ends; a format with no ranges supports no
    // duration.
    for (const auto& range : m_fields.frameRateRanges)
        if (seconds >= range.minFrameDuration().seconds() - 1e-9
            && seconds <= range.maxFrameDuration().seconds() + 1e-9)
            return true;
    return false;
}

std::string CaptureDeviceFormat::description() const
{
    std::string ranges;
    for (const auto& range : m_fields.frameRateRanges) {
        char text[48];
        // Each range adds " min-max" in %g form, so 1 and 120 give " 1-120".
        std::snprintf(text, sizeof text, " %g-%g", range.minFrameRate, range.maxFrameRate);
        ranges += text;
    }
    std::string photo;
    for (const auto& d : m_fields.supportedMaxPhotoDimensions)
        photo += (photo.empty() ? "" : ",") + std::to_string(d.width) + "x" + std::to_string(d.height);
    char text[512];
    // snprintf cuts the text at 511 characters; ", depth" is added only when depth formats exist.
    std::snprintf(text, sizeof text,
                  "<AVCaptureDeviceFormat: 'vide'/'%s' %dx%d, {%s fps}, photo dims:{%s}, fov:%.3f, max zoom:%.2f, "
                  "ISO:%.1f-%.1f, SS:%.6f-%.6f%s>",
                  fourCCString(m_fields.mediaSubType).c_str(), m_fields.dimensions.width, m_fields.dimensions.height,
                  ranges.c_str(), photo.c_str(), double(m_fields.videoFieldOfView), m_fields.videoMaxZoomFactor,
                  double(m_fields.minISO), double(m_fields.maxISO), m_fields.minExposureDuration.seconds(),
                  m_fields.maxExposureDuration.seconds(), m_fields.supportedDepthDataFormats.empty() ? "" : ", depth");
    return text;
}

}
