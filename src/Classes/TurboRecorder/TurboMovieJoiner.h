#pragma once
#include "platform/foundation/Result.h"
#include "src/Classes/Export/ExportSynchronouslyWithProgress.h"
#include "src/Classes/TurboRecorder/TurboRecordingFiles.h"

#include <memory>
#include <mutex>
#include <optional>

// Joins a continued Turbo recording: the previous movie, then the current one, copied by a pass-through export
// into one movie that replaces the current one in one step; only then is the previous one removed. A join that
// fails leaves both movies for a retry. Runs on the calling queue, which waits for the export.
class TurboMovieJoiner : public ExportSynchronouslyWithProgressDelegate,
                         public std::enable_shared_from_this<TurboMovieJoiner> {
public:
    explicit TurboMovieJoiner(TurboRecordingFiles files) : m_files(std::move(files)) {}

    // Logs why a join failed.
    Result<void> join();

    void exportSynchronuslyWithProgress(ExportSynchronouslyWithProgress& exporter, int64_t status,
                                        const Error& error) override;

private:
    Error failed(const std::string& why);

    const TurboRecordingFiles m_files;
    std::mutex m_mutex;   // the export's result, set on the export's queue while the joining queue waits
    std::optional<Result<void>> m_exported;
};
