#include "src/Classes/Sharing/SharedPicture.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Export/CaptureStamp.h"
#include "src/Classes/Keys.h"

void prepareSharedPicture(std::shared_ptr<PhotoItem> photo, PhotoFilter filter, std::function<void(SharedPicture)> done)
{
    dispatch::globalQueue().async([photo = std::move(photo), filter = std::move(filter), done = std::move(done)] {
        Result<Image> read = photo ? photo->readPhotoFull() : Result<Image>(makeError("no photo"));
        // Decoded here, so that a photo damaged past its header counts as unread rather than as a failed drawing.
        if (read) {
            if (Result<BitmapRef> pixels = read->bitmap(); !pixels)
                read = pixels.error();
        }
        if (!read) {
            zlog::error("share: ", photo ? photo->photoFullPath().string() : std::string(),
                        " cannot be read: ", read.error().message);
            dispatch::mainQueue().async([done] { done({Image(), true}); });
            return;
        }
        Image picture = std::move(*read);
        if (UserDefaults::standardUserDefaults().boolForKey(keys::timestamps))
            picture = capturestamp::stamped(std::move(picture), *photo);
        dispatch::mainQueue().async([photo, filter, done, picture] {
            // Filters may answer on another queue; the caller hears on the main one.
            auto deliver = [done](Image filtered) {
                dispatch::mainQueue().asyncOrRunHere([done, filtered] { done({filtered, false}); });
            };
            if (filter)
                filter(*photo, picture, deliver);
            else
                deliver(picture);
        });
    });
}
