/*
 * Reads and writes ZTCaptureContext as a keyed property-list record through one table of key and
 * member-pointer pairs, so encode and decode cover the same 21 fields in the same order. Decoding
 * stops at the first missing or wrongly typed field; keys the table lacks are ignored.
 */
#include "src/Classes/LockScreen/ZTCaptureContext.h"

#include <array>
#include <cmath>
#include <limits>
#include <variant>

namespace {

using Field = std::variant<bool ZTCaptureContext::*, int64_t ZTCaptureContext::*, float ZTCaptureContext::*>;
// A record key and the member it fills; the variant's alternative decides which kind of value the
// key must hold.
struct KeyedField {
    const char* key;
    Field field;
};

// In the record's order, which is also the order of reading: the first bad field is the one reported.
const std::array<KeyedField, 21> fields{{
    {"livePhotosEnabled", &ZTCaptureContext::livePhotosEnabled},
    {"rawPhotosEnabled", &ZTCaptureContext::rawPhotosEnabled},
    {"portraitDepthEnabled", &ZTCaptureContext::portraitDepthEnabled},
    {"rearCamResolution", &ZTCaptureContext::rearCamResolution},
    {"autoFocusEnabled", &ZTCaptureContext::autoFocusEnabled},
    {"dimScreenModeEnabled", &ZTCaptureContext::dimScreenModeEnabled},
    {"defaultCameraIsRear", &ZTCaptureContext::defaultCameraIsRear},
    {"previewAspect", &ZTCaptureContext::previewAspect},
    {"shootingMode", &ZTCaptureContext::shootingMode},
    {"lockOrientationEnabled", &ZTCaptureContext::lockOrientationEnabled},
    {"timerSeconds", &ZTCaptureContext::timerSeconds},
    {"gridEnabled", &ZTCaptureContext::gridEnabled},
    {"delayBetweenPics", &ZTCaptureContext::delayBetweenPics},
    {"captureAtLaunchEnabled", &ZTCaptureContext::captureAtLaunchEnabled},
    {"captureAtLaunchFromWidgetEnabled", &ZTCaptureContext::captureAtLaunchFromWidgetEnabled},
    {"thumbnailsSize", &ZTCaptureContext::thumbnailsSize},
    {"autoSaveModeEnabled", &ZTCaptureContext::autoSaveModeEnabled},
    {"saveGPSInformationEnabled", &ZTCaptureContext::saveGPSInformationEnabled},
    {"dateTimeEnabled", &ZTCaptureContext::dateTimeEnabled},
    {"createFolders", &ZTCaptureContext::createFolders},
    {"pictureLimit", &ZTCaptureContext::pictureLimit},
}};

// A 32-bit real: a finite stored value beyond its range does not fit, as a platform decoder would refuse it.
bool fitsFloat(double value)
{
    // NaN and infinities pass as they are; a finite 1e39 fails, since a float cannot hold it,
    // while 3.5 passes.
    return !std::isfinite(value) || std::fabs(value) <= double(std::numeric_limits<float>::max());
}

}

// Each member is stored under its key as a value of the member's own kind: bool, integer or real.
plist::Dict ZTCaptureContext::encode() const
{
    plist::Dict record;
    for (const KeyedField& entry : fields)
        std::visit([&](auto member) { record[entry.key] = plist::Value(this->*member); }, entry.field);
    return record;
}

Result<ZTCaptureContext> ZTCaptureContext::decode(const plist::Value& stored)
{
    // Anything other than a dictionary is refused before any field is read.
    const plist::Dict* record = stored.dictPtr();
    if (!record)
        return makeError("typeMismatch: the app context is not a keyed record", typeMismatch);
    ZTCaptureContext context;
    for (const KeyedField& entry : fields) {
        auto found = record->find(entry.key);
        // A missing key names itself in the error, so the first absent field is the one reported.
        if (found == record->end())
            return makeError(std::string("keyNotFound: ") + entry.key, keyNotFound);
        const plist::Value& value = found->second;
        bool read = false;
        // read is set only when the accessor for the member's kind finds a value of that kind;
        // otherwise the key is reported as a typeMismatch.
        if (auto member = std::get_if<bool ZTCaptureContext::*>(&entry.field)) {
            if (auto flag = value.boolPtr())
                context.*(*member) = *flag, read = true;
        } else if (auto member = std::get_if<int64_t ZTCaptureContext::*>(&entry.field)) {
            if (auto number = value.integerPtr())
                context.*(*member) = *number, read = true;
        } else if (auto member = std::get_if<float ZTCaptureContext::*>(&entry.field)) {
            // A real that fitsFloat refuses is a typeMismatch as well, rather than being narrowed.
            if (auto real = value.realPtr(); real && fitsFloat(*real))
                context.*(*member) = float(*real), read = true;
        }
        if (!read)
            return makeError(std::string("typeMismatch: ") + entry.key, typeMismatch);
    }
    return context;
}
