#pragma once
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/views/View.h"

#include <gtest/gtest.h>

#include <string>

// The screen's views by accessibility identifier, for tests that link the view toolkit (zui). A view that is not on
// screen fails the check that asked for it, saying which, where a dereference of a missing view would crash the
// binary and leave its other cases unreported.

// A finger on the view: a failure when there is no such view, or when the tap is refused (the view out of reach).
inline testing::AssertionResult tapView(const std::string& identifier, int taps = 1)
{
    ui::View* view = ui::EventInjector::findView(identifier);
    if (!view)
        return testing::AssertionFailure() << "no view \"" << identifier << "\" on screen";
    if (Result<void> tapped = ui::EventInjector::tap(*view, taps); !tapped)
        return testing::AssertionFailure() << "\"" << identifier << "\": " << tapped.error().message;
    return testing::AssertionSuccess();
}

// Whether a finger at the view's centre would reach it, and the view is there at all: each way out of reach fails
// with what it is, so that both expectations read as a person would check them.
inline testing::AssertionResult viewInReach(const std::string& identifier)
{
    ui::View* view = ui::EventInjector::findView(identifier);
    if (!view)
        return testing::AssertionFailure() << "no view \"" << identifier << "\" on screen";
    if (!ui::EventInjector::reaches(*view))
        return testing::AssertionFailure() << "\"" << identifier << "\" is on screen, out of a finger's reach";
    return testing::AssertionSuccess();
}

inline testing::AssertionResult viewOutOfReach(const std::string& identifier)
{
    ui::View* view = ui::EventInjector::findView(identifier);
    if (!view)
        return testing::AssertionFailure() << "no view \"" << identifier << "\" on screen";
    if (ui::EventInjector::reaches(*view))
        return testing::AssertionFailure() << "\"" << identifier << "\" is in a finger's reach";
    return testing::AssertionSuccess();
}
