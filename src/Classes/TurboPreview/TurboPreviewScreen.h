#pragma once
#include "src/Classes/LockScreen/ZTSubSessionInfo.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace ui {
class ViewController;
}

class ZTTurboPreviewControllerDelegate {
public:
    virtual ~ZTTurboPreviewControllerDelegate() = default;
    // The user has finished with the recording: it may be deleted.
    virtual void turboPreviewControllerDidFinishWithCurrentSession() {}
    virtual void turboPreviewControllerDidPressBackButton() {}
};

// The Turbo preview (ZTTurboPreviewController) as the capture screen sees it: shown over the capture screen, it
// is handed the recording once it is up.
class TurboPreviewScreen {
public:
    virtual ~TurboPreviewScreen() = default;
    // The screen to present; none when there is nothing to show.
    virtual std::shared_ptr<ui::ViewController> viewController() = 0;
    // Not retained.
    virtual void setDelegate(std::weak_ptr<ZTTurboPreviewControllerDelegate> delegate) = 0;
    virtual void loadPreviewForFileAtPath(const std::filesystem::path& moviePath,
                                          const std::filesystem::path& thumbsFolderPath,
                                          const std::vector<ZTSubSessionInfo>& subSessionInfos,
                                          int64_t framesCount) = 0;
};
