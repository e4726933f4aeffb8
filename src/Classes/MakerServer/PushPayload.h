#pragma once
#include "platform/foundation/PlistValue.h"

#include <optional>
#include <string>

// What a remote notification's payload asks for. `address` is set only for a kind this application follows and
// a value it may open: a store number, or an http, https or store address.
struct PushPayload {
    // The payload's "param": what its "value" names.
    static constexpr char paramStore[] = "iTunes";
    static constexpr char paramAddress[] = "URL";

    std::string alert;
    std::string param;
    std::string value;
    std::optional<std::string> address;

    static PushPayload read(const plist::Dict& payload);
    static std::string storePageAddress(const std::string& storeIdentifier);
};
