#pragma once
#include "platform/foundation/Result.h"

#include <string>
#include <vector>

// The system starting the widget extension for one request: its own process, with the same simulated phone
// and home, whose printed answer comes back. The extension is the executable built beside the application, or
// the one named by ZENTRIX_WIDGET_EXTENSION.
Result<std::string> runWidgetExtension(const std::vector<std::string>& arguments);
