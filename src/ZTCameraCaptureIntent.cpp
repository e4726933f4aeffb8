/*
 * Reads and writes the capture context through one AppContextStore, created on first use. Writes
 * encode the record; reads decode the stored dictionary.
 */
#include "src/ZTCameraCaptureIntent.h"

#include "platform/services/intents/AppContextStore.h"

namespace {

const AppContextStore& contextStore()
{
    // Never destroyed: the intent may run on another thread until the very end of the process.
    static const auto* stored = new AppContextStore("ZTCameraCaptureIntent");
    return *stored;
}

}

const std::string& ZTCameraCaptureIntent::title() const
{
    static const std::string text = "ZT Capture";
    return text;
}

Result<std::optional<ZTCaptureContext>> ZTCameraCaptureIntent::appContext()
{
    // There are four outcomes: a store error is forwarded, an empty optional means nothing was
    // stored, a decode failure is forwarded, and otherwise the decoded context is returned.
    Result<std::optional<plist::Dict>> stored = contextStore().read();
    if (!stored)
        return stored.error();
    if (!*stored)
        return std::optional<ZTCaptureContext>();
    Result<ZTCaptureContext> context = ZTCaptureContext::decode(plist::Value(**stored));
    if (!context)
        return context.error();
    return std::optional<ZTCaptureContext>(*context);
}

Result<void> ZTCameraCaptureIntent::updateAppContext(const ZTCaptureContext& context)
{
    // The write replaces whatever record was stored, and any error comes back to the caller
    // unchanged.
    return contextStore().write(context.encode());
}
