#pragma once
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Result.h"

class UserDefaults;

namespace settings {

// Where the manual focus, exposure and white-balance boxes start: the portrait screen's centre less 75 points
// on a tablet or 37.5 on a phone in each axis, truncated towards zero.
Point firstManualControlBoxPosition(Size screenBounds, bool isTablet);

// While "installation" reads 0, writes the table's first-run values and synchronises; answers whether it
// wrote them. A later launch finds "installation" at 1 and leaves the store alone.
Result<bool> writeFirstRunDefaults(UserDefaults& defaults, Size screenBounds, bool isTablet);

}
