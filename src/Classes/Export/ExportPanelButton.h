#pragma once
#include "platform/foundation/Bundle.h"
#include "platform/ui/controls/Button.h"

#include <memory>
#include <string>

// A system button of the export-as-video panel with its localized title and accessibility identifier.
inline std::shared_ptr<ui::Button> exportPanelButton(const Rect& frame, const std::string& title,
                                                     const char* identifier)
{
    auto button = std::make_shared<ui::Button>(ui::ButtonType::System, frame);
    button->setTitle(localized(title), ui::ControlState::Normal);
    button->setAccessibilityIdentifier(identifier);
    return button;
}
