#include "src/Classes/Sharing/SharedPicture.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Export/CaptureStamp.h"
#include "src/Classes/Keys.h"

void prepareSharedPicture(std::shared_ptr<PhotoItem> photo, PhotoFilter filter, std::function<void(Image)> done)
{
    dispatch::globalQueue().async([photo = std::move(photo), filter = std::move(filter), done = std::move(done)] {
        Image picture = photo ? photo->photoFull() : Image();
        if (picture.isNull()) {
            dispatch::mainQueue().async([done] { done(Image()); });
            return;
        }
        if (UserDefaults::standardUserDefaults().boolForKey(keys::timestamps))
            picture = capturestamp::stamped(std::move(picture), *photo);
        dispatch::mainQueue().async([photo, filter, done, picture] {
            // Filters may answer on another queue; the caller hears on the main one.
            auto deliver = [done](Image filtered) {
                dispatch::mainQueue().asyncOrRunHere([done, filtered] { done(filtered); });
            };
            if (filter)
                filter(*photo, picture, deliver);
            else
                deliver(picture);
        });
    });
}
