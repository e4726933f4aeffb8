#pragma once
#include "platform/services/intents/WidgetKit.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace widgetkit {

// A widget extension as the system starts it, one request per start (the home is the environment's):
//   bundle                        what the extension offers, widgets then controls
//   placeholder <kind> <png>      the widget's placeholder drawn to a picture
//   snapshot <kind> <png>         the widget's snapshot drawn to a picture
//   timeline <kind>               the timeline's entries as drawn texts, and its reload policy
//   control <kind>                a tap on the control: the system runs its intent
// Answers 0 when done; otherwise says why on `errors` and answers 1.
int runWidgetExtension(const WidgetBundle& bundle, const std::vector<std::string>& arguments, std::ostream& out,
                       std::ostream& errors);

// The extension's process entry, around runWidgetExtension with the command line.
int widgetExtensionMain(const WidgetBundle& bundle, int argc, char** argv);

}
