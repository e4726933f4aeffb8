#pragma once
#include <memory>
#include <string>
#include <vector>

// An action the system offers from shortcuts, spoken phrases and controls. Running one calls perform();
// an intent that opens its application has the system bring it to the front first.
struct IntentResult {};

class AppIntent {
public:
    virtual ~AppIntent() = default;
    virtual const std::string& title() const = 0;
    virtual bool openAppWhenRun() const { return false; }
    virtual IntentResult perform() = 0;
};

// A camera capture intent: running one has the system open the application's lock-screen capture extension
// with the intent's stored app context (AppContextStore).
class CameraCaptureIntent : public AppIntent {};

// One offered shortcut: a phrase around the application's name, a short title and a system image.
struct AppShortcut {
    static constexpr const char* applicationNameToken = "${applicationName}";
    std::shared_ptr<AppIntent> intent;
    std::string phrase;   // holds applicationNameToken once
    std::string shortTitle;
    std::string systemImageName;

    // The phrase a person says, with the application's name in place of the token.
    std::string spokenPhrase(const std::string& applicationName) const
    {
        std::string text = phrase;
        const std::string token = applicationNameToken;
        if (size_t at = text.find(token); at != std::string::npos)
            text.replace(at, token.size(), applicationName);
        return text;
    }
};
