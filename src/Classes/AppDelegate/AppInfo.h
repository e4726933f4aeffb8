#pragma once
#include "platform/foundation/PlistValue.h"

#include <string>

class Bundle;

// The application's own settings from the bundle's "Info.plist": its version, and where the maker is reached
// (the server host of the push and promotion requests, the support address, the store identifier).
class AppInfo {
public:
    static const AppInfo& main();
    explicit AppInfo(const Bundle& bundle);

    std::string shortVersion() const { return string("CFBundleShortVersionString"); }
    std::string serverHost() const { return string("ZTServerHost"); }
    std::string supportEmail() const { return string("ZTSupportEmail"); }
    std::string appStoreIdentifier() const { return string("ZTAppStoreIdentifier"); }

    // The value under `key`, empty when absent.
    std::string string(const std::string& key) const;

private:
    plist::Dict m_info;
};
