#pragma once
#include "platform/foundation/UserDefaults.h"

// The application's own settings store.
inline UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

// Writes a settings store through to its file; a failure is logged as "<what> not saved", and the values stay in
// memory for the next write.
void synchronizeDefaults(const char* what, UserDefaults& store = defaults());
