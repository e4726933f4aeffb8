#pragma once
#include <optional>

namespace av {

class CaptureDeviceFormat;

// A capture device's zoom: a factor set at once or ramped on the run loop's clock, read where the ramp has got to
// whenever it is asked for. Held by the device, used under its lock; the setters throw for a factor outside the
// active format's range.
class CaptureZoomController {
public:
    // Where the zoom is now; a ramp that has arrived is over.
    double factor() const;
    bool isRamping() const;
    // Null format: no factor is allowed.
    void setFactor(double factor, const CaptureDeviceFormat* format);
    void rampTo(double factor, float rate, const CaptureDeviceFormat* format);
    // The zoom stays where the ramp had got to.
    void cancelRamp();
    // A newly active format's largest factor bounds the zoom; a ramp under way ends.
    void limitTo(double maxFactor);

private:
    double currentFactor() const;
    static void requireFactor(double factor, const CaptureDeviceFormat* format);

    struct Ramp {
        double from = 1, to = 1;
        float rate = 0;
        double start = 0;
    };
    double m_zoom = 1;
    mutable std::optional<Ramp> m_ramp;
};

}
