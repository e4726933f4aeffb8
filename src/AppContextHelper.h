#pragma once

struct ZTSettingContext;

// The lock-screen side's store of the capture settings (ZTAppContextHelper): returns at once and writes the
// snapshot in the background; a failure is its own to log.
class AppContextHelper {
public:
    virtual ~AppContextHelper() = default;
    virtual void updateAppContextWithContextObj(const ZTSettingContext& context) = 0;
};
