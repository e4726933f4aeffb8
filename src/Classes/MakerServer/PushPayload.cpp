/*
 * Reads a notification payload's "aps" dictionary into its alert, param and value. It sets an
 * address only when param names a store identifier or an address and the value passes the matching
 * links check.
 */
#include "src/Classes/MakerServer/PushPayload.h"

#include "platform/foundation/Log.h"
#include "src/Classes/AppDelegate/OpenableLinks.h"

namespace {

std::string payloadString(const plist::Dict& dict, const char* key)
{
    auto it = dict.find(key);
    // A missing key or a value that is not a string gives an empty string.
    return it != dict.end() && it->second.isString() ? it->second.stringOr("") : std::string();
}

}

std::string PushPayload::storePageAddress(const std::string& storeIdentifier)
{
    return "itms-apps://itunes.apple.com/app/id" + storeIdentifier;
}

PushPayload PushPayload::read(const plist::Dict& payload)
{
    PushPayload read;
    auto aps = payload.find("aps");
    const plist::Dict* dict = aps == payload.end() ? nullptr : aps->second.dictPtr();
    // Without "aps" every field stays empty and no address is set.
    if (!dict) {
        zlog::warning("Notification without an \"aps\" dictionary: nothing to follow");
        return read;
    }
    read.alert = payloadString(*dict, "alert");
    read.param = payloadString(*dict, "param");
    read.value = payloadString(*dict, "value");
    // Any other param, the empty one included, leaves the address unset without a warning.
    if (read.param == paramStore) {
        if (links::isStoreIdentifier(read.value))
            read.address = storePageAddress(read.value);
        else
            zlog::warning("Notification with a store identifier that is not one: ignored");
    } else if (read.param == paramAddress) {
        if (links::isOpenable(read.value))
            read.address = read.value;
        else
            zlog::warning("Notification with an address that is not a web or store page: ignored");
    }
    return read;
}
