// The widget extension, started by the system for one request at a time (see widgetkit::runWidgetExtension).
#include "platform/services/widgets/WidgetExtensionMain.h"
#include "src/WidgetExtension/ZTWidgetBundle.h"

int main(int argc, char** argv) { return widgetkit::widgetExtensionMain(ZTWidgetBundle::body(), argc, argv); }
