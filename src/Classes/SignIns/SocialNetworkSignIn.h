#pragma once
#include "platform/services/SocialNetwork.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

// The social network's sign-in the application keeps for the process: opening the session, testing it with
// the user's profile, asking for publish permission before the first post, and the login's URL callback.
class SocialNetworkSignIn : public std::enable_shared_from_this<SocialNetworkSignIn> {
public:
    // Posted (no object) once an opened session's profile request succeeded.
    static constexpr char sessionOpenNotification[] = "SessionOpen";

    explicit SocialNetworkSignIn(std::shared_ptr<SocialNetwork> network) : m_network(std::move(network)) {}

    // A sign-in is under way: the network's login callbacks are expected.
    bool inFb() const { return m_inFb; }

    // Opens the session when the network can be reached, with the login interface only when allowed; answers
    // what the network answers, or false when it cannot be reached.
    bool openSessionWithAllowLoginUI(bool allowLoginUI);
    void sessionStateChanged(SocialSessionState state, const std::optional<SocialNetworkError>& error);
    // Runs the block once publish permission is held, asking for it first when it is not; `refused` runs
    // instead when the permission is not given (after the network's own alert, unless the user cancelled).
    void performPublishAction(std::function<void()> action, std::function<void()> refused = {});
    void ClearFBCredentials();
    // The name-value pairs of a URL query ("a=1&b=2"), each value percent-decoded; a pair whose value does not
    // decode to UTF-8 text, or that has no "=", is left out. The result is also kept (urlParams()).
    std::map<std::string, std::string> parseURLParams(const std::string& query);
    const std::map<std::string, std::string>& urlParams() const { return m_urlParams; }
    // The outcome of a post: "Error" with the error's description, else "Successfully posted.", with OK.
    static void showAlert(const std::optional<SocialNetworkError>& error);

    bool handleOpenURL(const std::string& url) { return m_network->handleOpenURL(url); }
    const std::shared_ptr<SocialNetwork>& network() const { return m_network; }
    void applicationDidBecomeActive() { m_network->handleDidBecomeActive(); }

private:
    std::shared_ptr<SocialNetwork> m_network;
    bool m_inFb = false;   // main thread only
    std::map<std::string, std::string> m_urlParams;
};
