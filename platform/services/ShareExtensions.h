#pragma once
#include "platform/services/Activity.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The share extensions of the applications installed beside this one, as the system lists them in every share
// sheet. An extension is offered while the application that brings it is installed (its URL scheme opens);
// one without a scheme comes with the system. Main thread.
namespace shareextensions {

struct Extension {
    std::string activityType;
    std::string scheme;   // the bringing application's URL scheme; empty: always there
    std::function<std::shared_ptr<Activity>()> make;
};

// Adds an extension, replacing one of the same type.
void install(Extension extension);
void remove(const std::string& activityType);
// A fresh activity of each extension whose application is installed, in the order they were added.
std::vector<std::shared_ptr<Activity>> installedActivities();
void removeAllForTesting();

}
