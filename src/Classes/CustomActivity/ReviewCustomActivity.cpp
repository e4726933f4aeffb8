/*
 * Implements the share-sheet steps of the review activities: an image chosen by device idiom,
 * logged steps that always accept and prepare nothing, and a perform that runs the subclass's
 * review action only while the review screen still exists.
 */
#include "src/Classes/CustomActivity/ReviewCustomActivity.h"

#include "platform/foundation/Log.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/drawing/ImageNamed.h"

std::optional<Image> ReviewCustomActivity::activityImage() const
{
    // On a pad the subclass is asked for its pad image name; a name the bundle lacks gives a null
    // image, which is reported as no image.
    Image image = ui::imageNamed(imageName(ui::Device::current().isPad()));
    if (image.isNull())
        return std::nullopt;
    return image;
}

bool ReviewCustomActivity::canPerformWithActivityItems(const std::vector<ActivityItem>&)
{
    zlog::info(className(), " canPerformWithActivityItems");
    return true;
}

void ReviewCustomActivity::prepareWithActivityItems(const std::vector<ActivityItem>&)
{
    zlog::info(className(), " prepareWithActivityItems");
}

std::shared_ptr<ui::ViewController> ReviewCustomActivity::activityViewController()
{
    zlog::info(className(), " activityViewController");
    // With no view controller of its own, the sheet closes before performActivity is called.
    return nullptr;
}

void ReviewCustomActivity::performActivity()
{
    // The delegate is held weakly: once the review screen is gone nothing runs, but completion is
    // still reported below.
    if (auto review = m_reviewImagesDelegate.lock())
        perform(*review);
    activityDidFinish(true);
}
