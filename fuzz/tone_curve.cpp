// Tone-curve files ("acv"): a file read gives four curves of levels in 0..1, which written again in the same
// form read back the same, and the spline the filter makes of each curve stays within the levels.
#include "FuzzSupport.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioACVFile.h"
#include "src/Classes/MVLib/Lumio/Kernels/Lookup/LumioToneCurveFilter.h"

#include <cmath>

namespace {

void put16(plist::Data& out, int value)
{
    out.push_back(uint8_t(uint16_t(value) >> 8));
    out.push_back(uint8_t(value));
}

int levelOf(double unit) { return int(std::lround(unit / 0.003921569)); }

// The four curves in the file's form, each point as (output, input).
plist::Data written(const LumioACVFile& file)
{
    plist::Data out;
    put16(out, file.version());
    put16(out, 4);
    for (const auto* curve :
         {&file.rgbCompositeCurvePoints(), &file.redCurvePoints(), &file.greenCurvePoints(), &file.blueCurvePoints()}) {
        put16(out, int(curve->size()));
        for (const Point& point : *curve) {
            put16(out, levelOf(point.y));
            put16(out, levelOf(point.x));
        }
    }
    return out;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const LumioACVFile file({data, size}, "fuzz");
    const std::vector<Point>* curves[] = {&file.rgbCompositeCurvePoints(), &file.redCurvePoints(),
                                          &file.greenCurvePoints(), &file.blueCurvePoints()};
    if (file.totalCurves() < 4 || std::all_of(std::begin(curves), std::end(curves), [](auto* c) { return c->empty(); }))
        return 0;
    for (const auto* curve : curves) {
        for (const Point& point : *curve)
            FUZZ_CHECK(point.x >= 0 && point.x <= 1.0001 && point.y >= 0 && point.y <= 1.0001, "a level outside 0..1");
        for (float offset : LumioToneCurveFilter::getPreparedSplineCurve(*curve))
            FUZZ_CHECK(std::isnan(offset) || (offset >= -255.5f && offset <= 255.5f),
                       "a spline step beyond the levels");
    }
    const plist::Data again = written(file);
    const LumioACVFile back(again, "written again");
    const std::vector<Point>* backCurves[] = {&back.rgbCompositeCurvePoints(), &back.redCurvePoints(),
                                              &back.greenCurvePoints(), &back.blueCurvePoints()};
    for (int i = 0; i < 4; ++i)
        FUZZ_CHECK(*backCurves[i] == *curves[i], "a curve written again reads back differently");
    return 0;
}
