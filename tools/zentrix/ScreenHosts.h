#pragma once
#include <memory>

#include "src/Classes/Review/ReviewImages.h"
#include "src/Classes/SettingsView/SettingsView.h"

class ZentrixAppDelegate;

namespace screenhosts {

// The application delegate as the hosts reach it: a host does nothing once it is gone (or before it is made).
using ApplicationLink = std::weak_ptr<ZentrixAppDelegate>;

// The review screen's host: the application's capture screen and progress popup.
ReviewImages::Host review(ApplicationLink application);
// The Settings screen's host: the device, the application's capture screen, reachability and notifications, and
// the maker's other applications.
SettingsView::Host settings(ApplicationLink application);

}
