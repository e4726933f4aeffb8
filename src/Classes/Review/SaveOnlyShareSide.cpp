/*
 * Shows the review screen's export choices as an action sheet with only a save action and a cancel
 * action, each forwarded to the screen. The sheet is presented from the navigation stack's top
 * controller. Dismissing it takes the sheet down if it is still presented, then releases it.
 */
#include "src/Classes/Review/SaveOnlyShareSide.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/app/NavigationController.h"
#include "platform/ui/controls/AlertController.h"
#include "src/Classes/Review/ReviewImages.h"

void SaveOnlyShareSide::animateToShowExportView(ReviewImages& screen)
{
    // The actions hold the screen weakly, so a sheet that outlives its screen does nothing when
    // tapped instead of keeping the screen alive.
    std::weak_ptr<ReviewImages> weak = std::static_pointer_cast<ReviewImages>(screen.shared_from_this());
    m_sheet = std::make_shared<ui::AlertController>("", "", ui::AlertControllerStyle::ActionSheet);
    m_sheet->addAction({localized("Save to Camera Roll"), ui::AlertActionStyle::Default, [weak] {
                            if (auto review = weak.lock())
                                review->saveImagesToCameraRoll();
                        }});
    m_sheet->addAction({localized("Cancel"), ui::AlertActionStyle::Cancel, [weak] {
                            if (auto review = weak.lock())
                                review->shareCancelled();
                        }});
    ui::ViewController* top = &screen;
    if (ui::NavigationController* navigation = screen.navigationController();
        navigation && navigation->topViewController())
        top = navigation->topViewController();
    top->presentViewController(m_sheet, true);
}

void SaveOnlyShareSide::dismissExportView()
{
    // The sheet is dismissed only while it is still presented, and the reference is released
    // either way.
    if (m_sheet && m_sheet->presentingViewController())
        m_sheet->dismissViewController(true);
    m_sheet.reset();
}
