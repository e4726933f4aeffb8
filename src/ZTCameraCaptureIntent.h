#pragma once
#include "platform/services/intents/AppIntent.h"
#include "src/Classes/LockScreen/ZTCaptureContext.h"

#include <optional>

// The camera capture intent: running it has the system open the lock-screen capture with the stored app
// context. The application and the widget extension each build it from these same files.
class ZTCameraCaptureIntent : public CameraCaptureIntent {
public:
    using AppContext = ZTCaptureContext;

    const std::string& title() const override;
    // What running it achieves is the system's; the intent itself changes nothing.
    IntentResult perform() override { return {}; }

    // The stored app context: none when nothing was stored; an error when the stored record cannot be read.
    static Result<std::optional<ZTCaptureContext>> appContext();
    static Result<void> updateAppContext(const ZTCaptureContext& context);
};
