#pragma once
#include "platform/foundation/Result.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SocialNetwork;
namespace ui {
class Application;
}
class ZentrixAppDelegate;
struct ScriptWaits;

// How the application is started here: which simulated phone, which home, which script.
struct LaunchOptions {
    std::string device;                          // a machine identifier; empty: the default model
    std::optional<std::filesystem::path> home;   // else $ZENTRIX_HOME, else the XDG default
    std::optional<std::string> script;           // a file, or "-" for standard input
    // A stand-in for Flickr: its addresses under this HTTPS base ("https://127.0.0.1:8443").
    std::optional<std::string> flickrServer;
    // Certificate authorities (PEM) trusted in place of the system's, for such a stand-in.
    std::optional<std::filesystem::path> trust;
};

namespace launcher {

// --device <machine identifier>, --home <folder>, --script <file|->, --flickr <https base>, --trust <PEM file>.
Result<LaunchOptions> parseArguments(const std::vector<std::string>& arguments);
std::string usage();

// Makes the process the chosen phone with its home, on the real clock, with this thread as the main thread.
Result<void> prepareProcess(const LaunchOptions& options);

// The application delegate whose capture screen is the real one, with the maker's server, Flickr and the
// social network behind it.
std::shared_ptr<ZentrixAppDelegate> makeApplicationDelegate(std::shared_ptr<SocialNetwork> socialNetwork,
                                                            const LaunchOptions& options = {});

// The states of the running application that a script waits for.
ScriptWaits applicationWaits();

// Ends the application as a quit does, within ui::Application::quitAllowance of the quit's start: the screens
// stop (a run stopped, its photos stored and auto-saved for as long as the allowance lets them) and go with the
// delegate, then the photo library's write under way, the global pools' running blocks and the GPU pipeline's
// queued work end, while the process's shared services still exist. False when the allowance ran out first: the process
// must then end at once, without destroying what those writes and blocks use (std::_Exit); the next start finishes the
// rest.
bool endApplication(ui::Application& application);

}
