#pragma once
#include <memory>

#include "src/Classes/Review/ReviewImages.h"
#include "src/Classes/SettingsView/SettingsView.h"

class ZentrixAppDelegate;

namespace screenhosts {

// The application delegate as the hosts reach it. The screens' makers are among the delegate's neighbours, so
// they are made before it: the slot is filled once the delegate is made, and a host does nothing without it.
using ApplicationSlot = std::shared_ptr<std::weak_ptr<ZentrixAppDelegate>>;

// The review screen's host: the application's capture screen and progress popup.
ReviewImages::Host review(ApplicationSlot application);
// The Settings screen's host: the device, the application's capture screen, reachability and notifications, and
// the maker's other applications.
SettingsView::Host settings(ApplicationSlot application);

}
