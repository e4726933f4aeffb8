// The Settings screen's controls: what each row shows and what moving its control stores, with the questions
// for capture modes that exclude each other.
#include "src/Classes/SettingsView/SettingsControls.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/drawing/TextMetrics.h"
#include "platform/ui/views/TableView.h"
#include "src/Classes/AppDelegate/StandardDefaults.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Device/DeviceIdiom.h"
#include "src/Classes/Keys.h"
#include "src/Classes/SettingsView/SettingsEvents.h"
#include "src/Classes/SettingsView/SettingsTableSource.h"

#include <map>

namespace {

// Compares the bundle's current language with each given code by exact string match only.
bool languageIs(std::initializer_list<const char*> languages)
{
    const std::string current = Bundle::main().language();
    for (const char* l : languages)
        if (current == l)
            return true;
    return false;
}

}

// How a row's control shows and stores its setting. Rows with rules of their own (the capture modes, the
// resolution, the default camera, folders, GPS, dim screen) carry no event here.
struct SettingsControls::ControlRow {
    enum Kind { Switch, Segments };
    Kind kind;
    const char* key;
    // The analytics event logged when the control changes; null logs nothing.
    const char* event = nullptr;
    // The name of the analytics parameter that carries the new state or index.
    const char* parameter = kParamToggleState;
    // Segment titles for Segments rows. This is empty for switches and for Rear Cam, whose options
    // come from the host.
    std::vector<std::string> segments = {};
    // Whether each segment title goes through localized before it is shown.
    bool translatedSegments = false;
};

const SettingsControls::ControlRow* SettingsControls::controlRow(const std::string& titleKey)
{
    // Built once, on the first call, and keyed by the untranslated row title that every lookup
    // uses. Rows without an event are still listed so that fillSettingsCell knows their kind and
    // key, while controlChanged routes them to their own handlers first.
    static const std::map<std::string, ControlRow> rows = {
        {"Live Photos", {ControlRow::Switch, keys::isLivePhotosOn}},
        {"RAW Photos", {ControlRow::Switch, keys::isRawPhotosOn}},
        {"Portrait Depth", {ControlRow::Switch, keys::isPortraitModeOn}},
        {"Turbo Mode", {ControlRow::Switch, keys::isTurboModeOn}},
        {"Date/Time", {ControlRow::Switch, keys::timestamps}},
        {"Create Folders", {ControlRow::Switch, keys::createFoldersIsOn}},
        {"Save GPS Information", {ControlRow::Switch, keys::isGPSOn}},
        {"Dim Screen Mode", {ControlRow::Switch, keys::stealthModeIsOn}},
        {"Rear Cam", {ControlRow::Segments, keys::resolutionScale}},
        {"Default Camera",
         {ControlRow::Segments, keys::defaultCamera, nullptr, kParamDefaultCamera, {"Rear", "Front"}, true}},
        {"Manual Controls", {ControlRow::Switch, keys::manualControlsIsOn, kEventToggleManualControls}},
        {"Auto Focus", {ControlRow::Switch, keys::autoFocus, kEventToggleAutoFocus}},
        {"Lock Orientation", {ControlRow::Switch, keys::orientLock, kEventToggleLockOrientation}},
        {"Grid", {ControlRow::Switch, keys::grid, kEventToggleGrid}},
        {"Capture at Launch", {ControlRow::Switch, keys::isAutoOn, kEventToggleCaptureAtLaunch}},
        // The state goes under "toggle_state" like every other switch's.
        {"Capture at Launch From Widget",
         {ControlRow::Switch, keys::isAutoOnFromControlCenter, kEventToggleCaptureAtLaunchFromWidget}},
        {"Auto Save Mode", {ControlRow::Switch, keys::autoSave, kEventToggleAutoSave}},
        {"Preview Aspect",
         {ControlRow::Segments,
          keys::previewAspect,
          kEventSelectPreviewAspect,
          kParamAspectRatio,
          {"16:9", "4:3", "Full"}}},
        {"Timer", {ControlRow::Segments, keys::timer, kEventSelectTimer, kParamTimer, {"Off", "3", "5", "10", "30"}}},
        {"Thumbnails Size",
         {ControlRow::Segments,
          keys::previewThumbnail,
          kEventChangeThumbnailSize,
          kParamThumbnailSize,
          {"Small", "Large"},
          true}},
    };
    auto found = rows.find(titleKey);
    // The returned pointer stays valid for the program's life, because the map is a function-local
    // static that is never modified.
    return found == rows.end() ? nullptr : &found->second;
}

// Cells ---------------------------------------------------------------------------------------------------

void SettingsControls::fillSettingsCell(ui::TableViewCell& cell, const settingsrows::Row& row)
{
    const std::string& title = row.titleKey;
    // Date/Time is shown untranslated; every other title goes through localized.
    cell.textLabel().setText(title == "Date/Time" ? title : localized(title));
    // A title longer than the room its row leaves (a narrow phone, a longer language) shrinks rather than being cut.
    cell.textLabel().setAdjustsFontSizeToFitWidth(true);
    cell.textLabel().setMinimumScaleFactor(titleMinimumScale);
    // Segment rows from the table are enabled or disabled from this shooting mode through
    // controlEnabled.
    const int64_t shootingMode = settings::readInteger(defaults(), keys::shootingMode);

    if (title == "Zentrix Quick User Guide" || title == "Launch Reminder" || title == "Choose Language") {
        cell.setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        // The guide row wraps to several lines only in French, Italian or Spanish on a phone; the
        // other two disclosure rows wrap only in Spanish.
        if (title == "Zentrix Quick User Guide" ? languageIs({"fr", "it", "es"}) && !isPad() : languageIs({"es"}))
            cell.textLabel().setNumberOfLines(0);
    } else if (title == "Session Size" || title == "Turbo Mode Session Size") {
        cell.detailTextLabel().setText(
            settingsrows::sizeText(title == "Session Size" ? m_host.sessionSize() : m_host.turboModeSize()));
    } else if (title == "Front Cam Resolution") {
        cell.detailTextLabel().setText(row.detail.value_or(""));
    } else if (title == "Shooting Mode" || title == "Delay Between Pics" || title == "Picture Limit") {
        cell.detailTextLabel().setText(localized(row.detail.value_or("")));
        cell.setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
        cell.setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    } else if (title == "Rear Cam") {
        const std::vector<std::string>& options = m_host.resolutionOptions();
        // Two or more resolution options give a segmented control, exactly one is shown as plain
        // detail text, and none leaves the row blank. The stored scale is mapped to a shown index
        // through shownRearOption.
        if (options.size() >= 2)
            m_resolutionSegment =
                addSegments(cell, title, options,
                            settingsrows::shownRearOption(settings::readInteger(defaults(), keys::resolutionScale),
                                                          options.size()));
        else if (!options.empty())
            cell.detailTextLabel().setText(options.front());
    } else if (title == "Default Camera") {
        // With no availability callback, the front camera is assumed present and the segments are
        // shown.
        if (!m_host.frontCameraAvailable || m_host.frontCameraAvailable())
            m_defaultCameraSegment = addSegments(cell, title, {localized("Rear"), localized("Front")},
                                                 settings::readInteger(defaults(), keys::defaultCamera));
        else
            cell.detailTextLabel().setText(row.detail.value_or(""));
    } else if (const ControlRow* control = controlRow(title)) {
        if (control->kind == ControlRow::Segments) {
            // The titles are copied, so localizing them leaves the static table untouched.
            std::vector<std::string> titles = control->segments;
            if (control->translatedSegments)
                for (auto& t : titles)
                    t = localized(t);
            auto segments = addSegments(cell, title, titles, settings::readInteger(defaults(), control->key));
            segments->setEnabled(settingsrows::controlEnabled(title, shootingMode));
            if (title == "Preview Aspect") {
                m_previewAspectSegment = segments;
                cell.setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
            }
        } else {
            addSwitch(cell, title, settings::readBool(defaults(), control->key));
        }
    }
}

void SettingsControls::addSwitch(ui::TableViewCell& cell, const std::string& titleKey, bool on)
{
    // The switch sits 70 points left of the table's right edge and 6 points below the cell's top.
    auto control = std::make_shared<ui::Switch>(Rect{m_table.bounds().width() - 70, 6, 94, 32});
    control->setOn(on);
    control->setAccessibilityIdentifier(SettingsTableSource::controlIdentifier(titleKey));
    control->setEnabled(settingsrows::controlEnabled(titleKey, settings::readInteger(defaults(), keys::shootingMode)));
    // The action holds the controls weakly, so a switch that outlives them drops its change
    // instead of keeping them alive.
    std::weak_ptr<SettingsControls> weak = weak_from_this();
    control->addAction(ui::ControlEvent::ValueChanged, [weak, titleKey](ui::Control& sender) {
        if (auto controls = weak.lock())
            controls->controlChanged(titleKey, sender);
    });
    if (titleKey == "Create Folders")
        control->setTag(createFoldersTag);
    if (titleKey == "Dim Screen Mode")
        control->setTag(dimScreenTag);
    // The capture-mode switches are kept so that turnControlBack can reset them when a question is
    // refused; resolutionChanged also flips the RAW switch.
    if (titleKey == "Live Photos")
        m_livePhotosSwitch = control;
    if (titleKey == "RAW Photos")
        m_rawPhotosSwitch = control;
    if (titleKey == "Portrait Depth")
        m_portraitDepthSwitch = control;
    if (titleKey == "Turbo Mode")
        m_turboSwitch = control;
    if (titleKey == "Date/Time")
        m_timeStamSwitch = control;
    cell.addSubview(control);
}

std::shared_ptr<ui::SegmentedControl> SettingsControls::addSegments(ui::TableViewCell& cell,
                                                                    const std::string& titleKey,
                                                                    const std::vector<std::string>& titles,
                                                                    int64_t selected)
{
    auto control = std::make_shared<ui::SegmentedControl>(titles);
    // The frame comes from the per-row layout and is then moved to the right of the title if the
    // two would overlap.
    control->setFrame(clearOfTitle(segmentFrame(titleKey, titles.size()), cell.textLabel()));
    // An index outside the segments (48 MP stored on a device without it) shows no segment chosen.
    control->setSelectedSegmentIndex(int(selected));
    control->setAccessibilityIdentifier(SettingsTableSource::controlIdentifier(titleKey));
    // As in addSwitch, the action holds the controls weakly.
    std::weak_ptr<SettingsControls> weak = weak_from_this();
    control->addAction(ui::ControlEvent::ValueChanged, [weak, titleKey](ui::Control& sender) {
        if (auto controls = weak.lock())
            controls->controlChanged(titleKey, sender);
    });
    cell.addSubview(control);
    return control;
}

// Positions are fixed per row title and device idiom, with widths widened for languages whose
// segment titles run longer; Default Camera on a phone in Italian, for example, is 180 wide at x
// 160. Rear Cam on a phone gives each segment 48 points, so three options take 144.
Rect SettingsControls::segmentFrame(const std::string& titleKey, size_t segments) const
{
    const bool pad = isPad();
    double x = 0, width = 0;
    if (titleKey == "Rear Cam") {
        x = pad ? 447 : 100;
        width = pad ? 250 : 48.0 * double(segments);
    } else if (titleKey == "Default Camera") {
        x = pad ? 517 : 160;
        width = pad                    ? (languageIs({"it", "es"}) ? 195 : 150)
            : languageIs({"fr"})       ? 146
            : languageIs({"it", "es"}) ? 180
                                       : 130;
    } else if (titleKey == "Thumbnails Size") {
        x = pad ? 517 : 160;
        width = pad                    ? (languageIs({"es"}) ? 160 : 150)
            : languageIs({"fr"})       ? 145
            : languageIs({"it", "es"}) ? 160
                                       : 130;
    } else if (titleKey == "Timer") {
        x = pad ? 367 : 70;
        width = pad ? 300 : 220;
    } else {
        x = pad ? 517 : 160;
        width = pad ? 150 : 130;
    }
    // The rows are as wide as the screen here; the controls keep their distance from the right-hand edge.
    const double tableWidth = m_table.bounds().width();
    // On a 320-wide table, the Timer's 70 + 220 = 290 stays within 312, so x stays 70. At 280
    // wide, x becomes max(8, 280 − 8 − 220) = 52. A table with width 0 keeps the fixed position.
    if (tableWidth > 0 && x + width > tableWidth - 8)
        x = std::max(8.0, tableWidth - 8 - width);
    return {x, 6, width, 32};
}

Rect SettingsControls::clearOfTitle(Rect frame, const ui::Label& title) const
{
    // The title is taken to start 15 points in, and its measured text width plus a 12-point gap
    // marks where a control may begin.
    constexpr double titleLeft = 15, gap = 12, rightMargin = 8;
    const double tableWidth = m_table.bounds().width();
    const double titleEnd = titleLeft + ui::measureText(title.text(), title.font(), tableWidth).width + gap;
    // A frame already past the title, or a table not yet laid out, is returned unchanged.
    if (frame.x() >= titleEnd || tableWidth <= 0)
        return frame;
    // Moved past the title, and narrowed only when the row has no more room.
    const double width = std::min(frame.width(), tableWidth - rightMargin - titleEnd);
    return {titleEnd, frame.y(), width, frame.height()};
}

// Changes -------------------------------------------------------------------------------------------------

namespace {

// A control that is not a switch reads as off; controlChanged computes this for every control,
// including segments, where the value goes unused.
bool stateOf(ui::Control& control)
{
    if (auto* s = dynamic_cast<ui::Switch*>(&control))
        return s->isOn();
    return false;
}

// A control that is not a segmented control reads as index 0.
int indexOf(ui::Control& control)
{
    if (auto* s = dynamic_cast<ui::SegmentedControl*>(&control))
        return s->selectedSegmentIndex();
    return 0;
}

void logToggle(const char* event, bool on) { Analytics::shared().logEvent(event, {{kParamToggleState, on}}); }

}

void SettingsControls::reloadTable() { m_table.reloadData(); }

void SettingsControls::controlChanged(const std::string& titleKey, ui::Control& control)
{
    const bool on = stateOf(control);
    // Rows with rules of their own are matched by title first, and only the remaining table rows
    // reach plainChange.
    if (titleKey == "Rear Cam")
        resolutionChanged(indexOf(control));
    else if (titleKey == "Turbo Mode")
        turboModeChanged(on);
    else if (titleKey == "Portrait Depth")
        modeChanged(settingsconflicts::Change::PortraitOn, keys::isPortraitModeOn, kEventTogglePortraitDepth, on);
    else if (titleKey == "Live Photos")
        modeChanged(settingsconflicts::Change::LiveOn, keys::isLivePhotosOn, kEventToggleLivePhotos, on);
    else if (titleKey == "Date/Time")
        modeChanged(settingsconflicts::Change::DateTimeOn, keys::timestamps, kEventToggleDateTime, on);
    else if (titleKey == "RAW Photos")
        updateRawModeTo(on);
    else if (titleKey == "Default Camera")
        defaultCameraChanged(indexOf(control));
    else if (titleKey == "Create Folders")
        createFoldersChanged(on);
    else if (titleKey == "Save GPS Information")
        gpsChanged(on);
    else if (titleKey == "Dim Screen Mode")
        dimScreenChanged(on);
    else if (const ControlRow* row = controlRow(titleKey))
        plainChange(*row, control);
}

void SettingsControls::plainChange(const ControlRow& row, ui::Control& control)
{
    // The value is stored under the settings::storageKey form of the row's key rather than the key
    // itself, unlike in the dedicated handlers below.
    const std::string key = settings::storageKey(row.key);
    if (row.kind == ControlRow::Switch) {
        const bool on = stateOf(control);
        if (row.event)
            Analytics::shared().logEvent(row.event, {{row.parameter, on}});
        // Switches store a bool and segments store the selected index; both are synchronised at
        // once.
        defaults().setBool(on, key);
    } else {
        const int index = indexOf(control);
        if (row.event)
            Analytics::shared().logEvent(row.event, {{row.parameter, index}});
        defaults().setInteger(index, key);
    }
    synchronizeDefaults("Settings");
}

void SettingsControls::storeResolution(int index)
{
    // A log entry is written only for a real change, but the index is always stored,
    // resolutionChanged is set to 1, and the segment is moved to match, so this also serves to
    // reset the control.
    if (index != settings::readInteger(defaults(), keys::resolutionScale))
        Analytics::shared().logEvent(kEventChangeCameraResolution, {{kParamResolution, index}});
    defaults().setInteger(index, keys::resolutionScale);
    defaults().setInteger(1, keys::resolutionChanged);
    synchronizeDefaults("Settings");
    if (m_resolutionSegment)
        m_resolutionSegment->setSelectedSegmentIndex(index);
}

void SettingsControls::resolutionChanged(int index)
{
    // 48 MP needs RAW: it is stored only once RAW is on, and a refused RAW puts the resolution back.
    if (index == settingsrows::proRawResolutionIndex && !settingsconflicts::isOn(defaults(), keys::isRawPhotosOn)) {
        // The stored scale is remembered both to restore the segment if RAW is refused and to mark
        // that RAW is being turned on for 48 MP. updateRawModeTo then stores 48 MP at once when
        // nothing conflicts, or asks first.
        m_resolutionBefore48MP = settings::readInteger(defaults(), keys::resolutionScale);
        if (m_rawPhotosSwitch)
            m_rawPhotosSwitch->setOn(true);
        updateRawModeTo(true);
        return;
    }
    storeResolution(index);
}

void SettingsControls::turboModeChanged(bool on)
{
    logToggle(kEventToggleTurboMode, on);
    // Turning Turbo off stores at once, and so does turning it on with no conflicts. Otherwise
    // nothing is stored until the question is answered, and the switch stays on until then.
    if (!on) {
        defaults().setInteger(0, keys::isTurboModeOn);
        return synchronizeDefaults("Settings");
    }
    auto questions = settingsconflicts::questions(settingsconflicts::Change::TurboOn, defaults());
    if (questions.empty()) {
        defaults().setInteger(1, keys::isTurboModeOn);
        return synchronizeDefaults("Settings");
    }
    askQuestions(questions);
}

void SettingsControls::modeChanged(settingsconflicts::Change change, const char* key, const char* event, bool on)
{
    logToggle(event, on);
    // Shared by Portrait, Live and Date/Time. Turning off never asks; turning on stores only when
    // no question arises, and otherwise accept() does the storing after an OK.
    if (on) {
        auto questions = settingsconflicts::questions(change, defaults());
        if (!questions.empty())
            return askQuestions(questions);
    }
    defaults().setInteger(on ? 1 : 0, key);
    synchronizeDefaults("Settings");
}

void SettingsControls::updateRawModeTo(bool on)
{
    // Logs the switch's visible state when the switch exists; coming from resolutionChanged, that
    // is the on state just set.
    logToggle(kEventToggleRawPhotos, m_rawPhotosSwitch ? m_rawPhotosSwitch->isOn() : on);
    if (on) {
        auto questions = settingsconflicts::questions(settingsconflicts::Change::RawOn, defaults());
        if (!questions.empty())
            return askQuestions(questions);
        defaults().setInteger(1, keys::isRawPhotosOn);
        synchronizeDefaults("Settings");
        // RAW is now on with no conflicts, so if the change came from picking 48 MP, that
        // resolution is stored now.
        if (m_resolutionBefore48MP) {
            m_resolutionBefore48MP.reset();
            storeResolution(settingsrows::proRawResolutionIndex);
        }
        return;
    }
    defaults().setInteger(0, keys::isRawPhotosOn);
    synchronizeDefaults("Settings");
    // Turning RAW off while at 48 MP drops the resolution to index 3.
    if (settings::readInteger(defaults(), keys::resolutionScale) == settingsrows::proRawResolutionIndex)
        storeResolution(3);
}

void SettingsControls::defaultCameraChanged(int index)
{
    Analytics::shared().logEvent(kEventSelectDefaultCamera, {{kParamDefaultCamera, index}});
    // Only choosing Front (index 1) can ask a question; choosing Rear stores at once.
    if (index == 1) {
        auto questions = settingsconflicts::questions(settingsconflicts::Change::FrontCameraDefault, defaults());
        if (!questions.empty())
            return askQuestions(questions);
    }
    defaults().setInteger(index, keys::defaultCamera);
    synchronizeDefaults("Settings");
}

void SettingsControls::createFoldersChanged(bool on)
{
    logToggle(kEventToggleCreateFolders, on);
    // Folders cannot go on while Turbo is stored as on. The alert explains this, false is stored,
    // and the table reloads so the switch shows off again.
    if (!settings::readBool(defaults(), keys::isTurboModeOn)) {
        defaults().setBool(on, keys::createFoldersIsOn);
        return synchronizeDefaults("Settings");
    }
    m_host.showAlert("Not Supported", "Folders are currently not supported in Turbo Mode.", std::nullopt, "OK", {});
    defaults().setBool(false, keys::createFoldersIsOn);
    synchronizeDefaults("Settings");
    reloadTable();
}

void SettingsControls::gpsChanged(bool on)
{
    logToggle(kEventToggleSaveGPSInformation, on);
    if (on)
        m_host.showAlert(
            localized("Speed Warning"),
            localized("Zentrix runs slightly slower when GPS is enabled because it takes time to process the GPS "
                      "coordinates. Location Data access permission for Zentrix is required."),
            gpsAlertTag, localized("OK"), {});
    // The alert only informs: the setting is stored right away, before any answer.
    defaults().setBool(on, keys::isGPSOn);
    synchronizeDefaults("Settings");
    // Set to true on every change, on or off; alertAnswered clears it after
    // locationPermissionDelay once the GPS alert is answered.
    m_locPermission = true;
}

void SettingsControls::dimScreenChanged(bool on)
{
    logToggle(kEventToggleDimScreenMode, on);
    if (on)
        m_host.showAlert(
            localized("DIM SCREEN MODE"),
            localized("Also Power Saver Mode. The screen goes blank when you start taking pictures in this mode. This "
                      "works ONLY when the Shooting Mode is Continuous. To stop taking photos in DIM SCREEN MODE, just "
                      "tap the screen or hit any Volume button. Please turn the MUTE button to ON before starting."),
            dimScreenAlertTag, localized("OK"), {});
    defaults().setBool(on, keys::stealthModeIsOn);
    synchronizeDefaults("Settings");
}

// Questions -----------------------------------------------------------------------------------------------

void SettingsControls::askQuestions(const std::vector<settingsconflicts::Question>& questions)
{
    // Switching Turbo on against several modes is one decision: one alert names every conflict, and its
    // answer applies to all of them.
    std::string message;
    // m_turboQuestions is filled only when several questions are asked together, so that
    // answerQuestion can apply all of them to one OK. For example, Turbo with Live and RAW on
    // lists turboWithLive and then turboWithRaw, and the alert carries turboWithLive's title and
    // tag.
    m_turboQuestions.clear();
    for (const auto& question : questions) {
        if (!message.empty())
            message += "\n\n";
        message += question.message;
        if (questions.size() > 1)
            m_turboQuestions.push_back(question.tag);
    }
    // Cancel is button 0 and OK is button 1, which alertAnswered maps to refused and accepted.
    m_host.showAlert(questions.front().title, message, questions.front().tag, "Cancel", {"OK"});
}

void SettingsControls::resolutionCheck()
{
    // Brings any stored scale index above 3 down to 3 through storeResolution, so the segment
    // follows.
    if (settings::readInteger(defaults(), keys::resolutionScale) > 3)
        storeResolution(3);
}

void SettingsControls::turnControlBack(int tag)
{
    namespace t = settingsconflicts::tag;
    // Only the control that was moved is reset; nothing is stored, because the refused change was
    // never written.
    switch (tag) {
    case t::turboWithFolders:
    case t::turboWithPortrait:
    case t::turboWithLive:
    case t::turboWithRaw:
    case t::turboWithFrontCamera:
        if (m_turboSwitch)
            m_turboSwitch->setOn(false);
        break;
    case t::portrait:
        if (m_portraitDepthSwitch)
            m_portraitDepthSwitch->setOn(false);
        break;
    case t::live:
        if (m_livePhotosSwitch)
            m_livePhotosSwitch->setOn(false);
        break;
    case t::raw:
        if (m_rawPhotosSwitch)
            m_rawPhotosSwitch->setOn(false);
        // A refused RAW that came from picking 48 MP also returns the resolution segment to the
        // scale stored before.
        if (m_resolutionBefore48MP) {
            if (m_resolutionSegment)
                m_resolutionSegment->setSelectedSegmentIndex(int(*m_resolutionBefore48MP));
            m_resolutionBefore48MP.reset();
        }
        break;
    case t::frontCamera:
        if (m_defaultCameraSegment)
            m_defaultCameraSegment->setSelectedSegmentIndex(0);
        break;
    case t::dateTime:
        if (m_timeStamSwitch)
            m_timeStamSwitch->setOn(false);
        break;
    default: break;
    }
}

void SettingsControls::answerQuestion(int tag, bool accepted)
{
    std::vector<int> tags = {tag};
    // When the answered tag heads a combined Turbo alert, every tag in it is accepted together and
    // the list is emptied; a refusal also empties it.
    if (!m_turboQuestions.empty() && m_turboQuestions.front() == tag)
        tags = std::exchange(m_turboQuestions, {});
    if (!accepted)
        return turnControlBack(tag);
    bool check = false;
    for (int answered : tags)
        check = settingsconflicts::accept(answered, defaults()) || check;
    synchronizeDefaults("Settings");
    // An accepted RAW question tied to a 48 MP pick stores 48 MP now that RAW is on.
    if (tag == settingsconflicts::tag::raw && m_resolutionBefore48MP) {
        m_resolutionBefore48MP.reset();
        storeResolution(settingsrows::proRawResolutionIndex);
    }
    if (check)
        resolutionCheck();
    // The reload shows every switch that the accepted answer turned off.
    reloadTable();
}

void SettingsControls::alertAnswered(int tag, int buttonIndex)
{
    if (tag == gpsAlertTag) {
        // Either button on the GPS alert starts location updates if the host provides a way to,
        // then clears m_locPermission after locationPermissionDelay.
        if (m_host.startLocationUpdates)
            m_host.startLocationUpdates();
        std::weak_ptr<SettingsControls> weak = weak_from_this();
        dispatch::mainQueue().after(locationPermissionDelay, [weak] {
            if (auto controls = weak.lock())
                controls->m_locPermission = false;
        });
        return;
    }
    // The dim-screen alert needs no action; every other tag is a conflict question, and button 0
    // (Cancel) refuses it.
    if (tag == dimScreenAlertTag)
        return;
    answerQuestion(tag, buttonIndex != 0);
}
