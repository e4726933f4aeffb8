#pragma once
#include "platform/ui/app/Device.h"

// Whether this device is a tablet, whose screens lay out larger controls and other nibs than a phone's.
inline bool isPad() { return ui::Device::current().isPad(); }
