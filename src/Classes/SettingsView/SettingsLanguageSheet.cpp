/*
 * Shows the language chooser and records the user's choice. openLanguageSheet builds one action
 * per settingslanguages choice, and each action reaches this object only through a weak reference.
 * changeLanguageTo logs the choice, stores the preferred-language list, writes the defaults out at
 * once and, after the sheet's dismissal has had time to finish, presents a notice asking for a
 * restart.
 */
#include "src/Classes/SettingsView/SettingsLanguageSheet.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/ui/app/ViewController.h"
#include "platform/ui/controls/AlertController.h"
#include "src/Classes/AppDelegate/StandardDefaults.h"
#include "src/Classes/Device/DeviceIdiom.h"
#include "src/Classes/SettingsView/SettingsEvents.h"
#include "src/Classes/SettingsView/SettingsLanguages.h"

void SettingsLanguageSheet::openLanguageSheet()
{
    // A popover needs an anchor on the pad; the alert style needs none.
    auto sheet = std::make_shared<ui::AlertController>(localized("Language"), localized("Choose Language"),
                                                       isPad() ? ui::AlertControllerStyle::Alert
                                                               : ui::AlertControllerStyle::ActionSheet);
    // The actions hold a weak reference, so they neither keep this object alive nor call into it
    // after it is gone.
    std::weak_ptr<SettingsLanguageSheet> weak = weak_from_this();
    for (const auto& choice : settingslanguages::choices())
        sheet->addAction({localized(choice.title), ui::AlertActionStyle::Default, [weak, code = choice.code] {
                              if (auto languages = weak.lock())
                                  languages->changeLanguageTo(code);
                          }});
    // Cancel has an empty handler, so dismissing the sheet stores nothing.
    sheet->addAction({localized("Cancel"), ui::AlertActionStyle::Cancel, {}});
    // The presenter is asked at each use and its result is dereferenced directly, so it must
    // return a controller at that moment.
    m_presenter()->presentViewController(sheet, true);
}

void SettingsLanguageSheet::changeLanguageTo(const std::string& code)
{
    Analytics::shared().logEvent(kEventChooseLanguage, {{kParamLanguage, code}});
    // The next start reads it as its language (Bundle::readPreferredLanguages); this one keeps its own.
    m_defaults.setObject(plist::Array{code, std::string("en")}, Bundle::preferredLanguagesKey);
    // Written out immediately, so the new list is already stored when the user restarts as the
    // notice asks.
    synchronizeDefaults("Settings", m_defaults);
    auto notice = std::make_shared<ui::AlertController>(
        localized("Language"),
        localized("App language has been changed, please restart app for changes to take effect."));
    notice->addAction({localized("Ok"), ui::AlertActionStyle::Default, {}});
    // The sheet is still going away: the notice follows once it has.
    std::weak_ptr<ui::ViewController> weakPresenter = m_presenter()->shared_from_this();
    // If the presenter is gone when the delay ends, the notice is dropped.
    dispatch::mainQueue().after(ui::ViewController::transitionDuration, [weakPresenter, notice] {
        if (auto p = weakPresenter.lock())
            p->presentViewController(notice, true);
    });
}
