#pragma once
#include "src/Classes/TurboPreviewScreen.h"

#include <optional>

// Stands where the Turbo preview goes until the review screens bring it: it shows nothing, keeps the last
// recording it was handed and logs the hand-off.
class LoggedTurboPreview : public TurboPreviewScreen {
public:
    struct HandOff {
        std::filesystem::path moviePath;
        std::filesystem::path thumbsFolderPath;
        std::vector<ZTSubSessionInfo> subSessionInfos;
        int64_t framesCount = 0;
    };

    std::shared_ptr<ui::ViewController> viewController() override { return nullptr; }
    void setDelegate(std::weak_ptr<ZTTurboPreviewControllerDelegate>) override {}
    void loadPreviewForFileAtPath(const std::filesystem::path& moviePath, const std::filesystem::path& thumbsFolderPath,
                                  const std::vector<ZTSubSessionInfo>& subSessionInfos, int64_t framesCount) override;

    const std::optional<HandOff>& lastHandOff() const { return m_lastHandOff; }

private:
    std::optional<HandOff> m_lastHandOff;
};
