#include "src/Classes/Export/CaptureStamp.h"

#include "src/Classes/MVLib/MVLibSources/UIElements/DrawWatermark.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"

double capturestamp::captureDate(const PhotoItem& photo)
{
    const std::optional<plist::Dict> metadata = photo.photoMetadata();
    if (!metadata)
        return 0;
    const auto time = metadata->find(photofiles::kMetadataTimeKey);
    return time == metadata->end() ? 0 : time->second.numberOr(0);
}

Image capturestamp::stamped(Image picture, const PhotoItem& photo)
{
    return DrawWatermark::imageFromImageReplacing(std::move(picture), captureDate(photo));
}
