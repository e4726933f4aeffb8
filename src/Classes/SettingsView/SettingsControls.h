#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Geometry.h"
#include "src/Classes/SettingsView/SettingsConflicts.h"
#include "src/Classes/SettingsView/SettingsRows.h"

class UserDefaults;

namespace ui {
class Control;
class Label;
class SegmentedControl;
class Switch;
class TableView;
class TableViewCell;
}

// The Settings screen's controls: what each row of the settings sections shows and what moving its control
// stores, with the questions for capture modes that exclude each other and their answers. Main thread.
class SettingsControls : public std::enable_shared_from_this<SettingsControls> {
public:
    // The smallest a row title shrinks to, as a share of its font size.
    static constexpr double titleMinimumScale = 0.7;
    static constexpr int createFoldersTag = 12397;
    static constexpr int dimScreenTag = 12497;
    static constexpr int dimScreenAlertTag = 147851;
    static constexpr int gpsAlertTag = 2222;
    static constexpr double locationPermissionDelay = 1.0;

    // What the controls need of the Settings screen.
    struct Host {
        std::function<const std::vector<std::string>&()> resolutionOptions;
        // None while the size is counted for the first time.
        std::function<std::optional<uint64_t>()> sessionSize;
        std::function<std::optional<uint64_t>()> turboModeSize;
        std::function<bool()> frontCameraAvailable;
        // Location permission is asked for and the capture screen starts tagging.
        std::function<void()> startLocationUpdates;
        // An alert whose answer comes back through alertAnswered when it has a tag.
        std::function<void(const std::string& title, const std::string& message, std::optional<int> tag,
                           const std::string& cancel, std::vector<std::string> others)>
            showAlert;
    };

    SettingsControls(Host host, ui::TableView& table) : m_host(std::move(host)), m_table(table) {}

    // The title and control of a row of the settings sections, as stored.
    void fillSettingsCell(ui::TableViewCell& cell, const settingsrows::Row& row);
    // The answer to an alert the controls asked: the GPS and dim screen notices, or a question.
    void alertAnswered(int tag, int buttonIndex);
    // GPS was switched on: the permission question is pending for a moment after its alert.
    bool locationPermissionPending() const { return m_locPermission; }

private:
    struct ControlRow;
    static const ControlRow* controlRow(const std::string& titleKey);

    void addSwitch(ui::TableViewCell& cell, const std::string& titleKey, bool on);
    std::shared_ptr<ui::SegmentedControl> addSegments(ui::TableViewCell& cell, const std::string& titleKey,
                                                      const std::vector<std::string>& titles, int64_t selected);
    Rect segmentFrame(const std::string& titleKey, size_t segments) const;
    // `frame` moved clear of the row's title.
    Rect clearOfTitle(Rect frame, const ui::Label& title) const;

    // Changes (one per control)
    void controlChanged(const std::string& titleKey, ui::Control& control);
    void plainChange(const ControlRow& row, ui::Control& control);
    void resolutionChanged(int index);
    void turboModeChanged(bool on);
    void modeChanged(settingsconflicts::Change change, const char* key, const char* event, bool on);
    void updateRawModeTo(bool on);
    void defaultCameraChanged(int index);
    void createFoldersChanged(bool on);
    void gpsChanged(bool on);
    void dimScreenChanged(bool on);
    void askQuestions(const std::vector<settingsconflicts::Question>& questions);
    void answerQuestion(int tag, bool accepted);
    void resolutionCheck();
    void storeResolution(int index);
    void turnControlBack(int tag);
    void reloadTable();

    Host m_host;
    ui::TableView& m_table;
    bool m_locPermission = false;

    // The controls of the rows the answers to the questions turn back; rebound whenever their row is drawn.
    std::shared_ptr<ui::Switch> m_livePhotosSwitch, m_rawPhotosSwitch, m_portraitDepthSwitch, m_turboSwitch,
        m_timeStamSwitch;
    std::shared_ptr<ui::SegmentedControl> m_resolutionSegment, m_defaultCameraSegment, m_previewAspectSegment;

    // The questions of one Turbo change, answered together; the resolution that stands until RAW is accepted
    // for 48 MP.
    std::vector<int> m_turboQuestions;
    std::optional<int64_t> m_resolutionBefore48MP;
};
