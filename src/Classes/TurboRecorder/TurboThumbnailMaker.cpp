#include "src/Classes/TurboRecorder/TurboThumbnailMaker.h"

#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/AssetImageGenerator.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageEncoding.h"
#include "src/Classes/Capture/Session/VideoPreviewLayer.h"
#include "src/Classes/TurboRecorder/TurboRecordingFiles.h"
#include "src/Classes/TurboRecorder/TurboThumbnails.h"

#include <iterator>

std::shared_ptr<TurboThumbnailMaker> TurboThumbnailMaker::create(std::filesystem::path folder)
{
    std::error_code error;
    if (!std::filesystem::exists(folder, error))
        std::filesystem::create_directory(folder, error);
    return std::shared_ptr<TurboThumbnailMaker>(new TurboThumbnailMaker(std::move(folder)));
}

bool TurboThumbnailMaker::isComplete() const
{
    std::error_code error;
    const auto entries =
        std::distance(std::filesystem::directory_iterator(m_folder, error), std::filesystem::directory_iterator());
    return !error && entries >= turbothumbnails::count;
}

void TurboThumbnailMaker::removeAll() const
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, error))
        turbofiles::remove(entry.path());
}

void TurboThumbnailMaker::generate(std::filesystem::path movie, int64_t orientation, std::function<void()> completion)
{
    m_jobs.enter();
    dispatch::globalQueue(dispatch::Priority::Background)
        .async([self = shared_from_this(), movie = std::move(movie), orientation, completion = std::move(completion)] {
            self->make(movie, orientation);
            if (completion)
                completion();
            self->m_jobs.leave();
        });
}

void TurboThumbnailMaker::make(const std::filesystem::path& movie, int64_t orientation)
{
    std::lock_guard folderLock(m_folderMutex);
    std::error_code error;
    std::filesystem::remove_all(m_folder, error);
    std::filesystem::create_directory(m_folder, error);
    auto asset = av::Asset::create(movie);
    const double duration = asset->duration().seconds();
    auto generator = av::AssetImageGenerator::create(asset);
    generator->setRequestedTimeToleranceBefore(MediaTime::zero());
    generator->setRequestedTimeToleranceAfter(MediaTime::zero());
    for (int i = 0; i < turbothumbnails::count; ++i) {
        auto frame = generator->copyImageAtTime(turbothumbnails::timeOf(i, duration));
        if (!frame || !frame->image) {
            zlog::warning("Turbo: no picture for thumbnail ", i, ": ",
                          frame ? std::string("none") : frame.error().message);
            continue;
        }
        const Image image = imageFromFrame(*frame->image);
        const Image thumbnail = turbothumbnails::resizeImage(
            image, InterpolationQuality::None, turbothumbnails::height / image.pixelHeight(), orientation);
        auto jpeg = imageJPEGRepresentation(thumbnail, turbothumbnails::jpegQuality);
        if (!jpeg) {
            zlog::warning("Turbo: thumbnail ", i, " not encoded: ", jpeg.error().message);
            continue;
        }
        const auto path = m_folder / (std::to_string(i) + ".jpg");
        if (Result<void> written = files::writeAtomically(path, *jpeg); !written)
            zlog::warning("Turbo: thumbnail ", i, " not written: ", written.error().message);
        else
            zlog::info("thumb Generated ", double(i));
    }
}
