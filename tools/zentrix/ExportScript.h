#pragma once
#include "platform/foundation/Result.h"
#include "src/Classes/Export/ExportRunScreen.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

// The script commands that export the store's last run:
//   export movie        the export-as-video panel opens over the screen for the last run's photos
//   export mail <N>     the first N photos of the last run are prepared for a mail; the composer opens
//   export send         the user sends the open mail (it goes to the outbox)
//   waitfor movie|mail [seconds]   the movie is finished / the mail composer is open
class ExportScript {
public:
    Result<void> run(const std::string& argument);
    // None when the state is not one of the export's.
    std::optional<Result<void>> waitFor(const std::string& argument);
    // Where the last movie and the last sent mail are, a line each; empty when there are none.
    std::string report() const;

private:
    std::shared_ptr<ExportRunScreen> m_movieScreen;
    std::shared_ptr<ExportRunScreen> m_mailScreen;
    std::filesystem::path m_sentMail;
};
