#pragma once
#include "platform/foundation/Result.h"

#include <filesystem>
#include <optional>
#include <string>

// What a person does with the mail composer, and where the exports went:
//   mail send              the open mail composer's Send: the message goes to the outbox
//   waitfor mail [seconds] a mail composer is open
class ExportScript {
public:
    Result<void> mail(const std::string& argument);
    // None when the state is not the mail's.
    std::optional<Result<void>> waitFor(const std::string& argument);
    // The newest movie in the Library folder, the last mail sent and the last file handed to another application,
    // a line each; empty when there are none.
    std::string report() const;

private:
    std::filesystem::path m_sentMail;
};
