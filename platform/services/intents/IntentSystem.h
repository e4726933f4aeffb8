#pragma once
#include "platform/foundation/Result.h"
#include "platform/services/intents/AppIntent.h"

#include <string>
#include <vector>

// The system running intents for shortcuts, spoken phrases and controls: the intent's perform(), then what
// the system does for the intent's kind. For a camera capture intent the system opens the lock-screen capture
// extension; as the intent may run in another process (a widget extension's), the request waits in the
// system's storage under the home until the side that shows the extension takes it.
namespace intentsystem {

Result<void> run(AppIntent& intent);

// The waiting requests to open the lock-screen capture extension, oldest first, each named by the title of the
// intent that asked; taking them clears them.
Result<std::vector<std::string>> takeCaptureExtensionRequests();

}
