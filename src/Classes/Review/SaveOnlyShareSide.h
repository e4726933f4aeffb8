#pragma once
#include "src/Classes/Review/ReviewShareSide.h"

#include <memory>

namespace ui {
class AlertController;
}

// The share side while no share sheet is plugged in: an action sheet with the application's own "Save to Camera
// Roll" and Cancel, so that a selection and the photo browser's requests can still be saved.
class SaveOnlyShareSide : public ReviewShareSide {
public:
    void animateToShowExportView(ReviewImages& screen) override;
    void dismissExportView() override;

private:
    std::shared_ptr<ui::AlertController> m_sheet;
};
