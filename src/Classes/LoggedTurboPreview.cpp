/*
 * Keeps each hand-off as the latest one, replacing the one before, and logs the recording's path,
 * frame count, sub-session count and thumbnail folder. Nothing is shown on screen.
 */
#include "src/Classes/LoggedTurboPreview.h"

#include "platform/foundation/Log.h"

void LoggedTurboPreview::loadPreviewForFileAtPath(const std::filesystem::path& moviePath,
                                                  const std::filesystem::path& thumbsFolderPath,
                                                  const std::vector<ZTSubSessionInfo>& subSessionInfos,
                                                  int64_t framesCount)
{
    m_lastHandOff = HandOff{moviePath, thumbsFolderPath, subSessionInfos, framesCount};
    zlog::info("Turbo preview not available yet: recording ", moviePath.string(), " with ", framesCount, " frames in ",
               subSessionInfos.size(), " sub-sessions, thumbnails in ", thumbsFolderPath.string());
}
