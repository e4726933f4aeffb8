/*
 * Builds the panel's option texts once. The resolution list always starts with the 360 row (code
 * 0), then adds the 720, 1080 and 4K rows only where the device lists their presets, with each
 * row's code kept beside it. Fourteen frame rates and two picture orders follow. storedRow reads a
 * list's integer from user defaults under key() and clamps it into that list. resolutionCode maps
 * a row to its code: a device with 1080 but not 720 has the rows 360 and 1080 with codes 0 and 2,
 * so row 1 gives code 2.
 */
#include "src/Classes/Export/ExportVideoLists.h"

#include "platform/av/media/asset/AssetExportSession.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>

ExportVideoLists::ExportVideoLists()
{
    m_resolutions.push_back(localized("Low \u2013 360"));
    m_resolutionCodes.push_back(0);
    const std::vector<std::string> presets = av::AssetExportSession::allExportPresets();
    const struct {
        const char* preset;
        const char* text;
        int code;
    } optional[] = {
        {av::AssetExportSession::preset1280x720, "Medium \u2013 720", 1},
        {av::AssetExportSession::preset1920x1080, "High \u2013 1080", 2},
        {av::AssetExportSession::preset3840x2160, "Ultra - 4K", 3},
    };
    for (const auto& row : optional) {
        // A row whose preset the device does not list is skipped, and the rows after it move up.
        if (std::find(presets.begin(), presets.end(), row.preset) == presets.end())
            continue;
        m_resolutions.push_back(localized(row.text));
        m_resolutionCodes.push_back(row.code);
    }
    for (const char* text : {"60fps", "50fps", "48fps", "30fps", "24fps", "20fps", "15fps", "10fps", "4fps", "2fps",
                             "1fps", "1 per 2 sec", "1 per 3 sec", "1 per 4 sec"})
        m_frameRates.push_back(localized(text));
    m_sequences = {localized("Normal"), localized("Reverse")};
}

const std::vector<std::string>& ExportVideoLists::texts(List list) const
{
    switch (list) {
    case List::Resolution: return m_resolutions;
    case List::FrameRate: return m_frameRates;
    case List::PicSequence: return m_sequences;
    }
    return m_sequences;
}

const char* ExportVideoLists::key(List list)
{
    switch (list) {
    case List::Resolution: return "EXPORT_RES";
    case List::FrameRate: return "EXPORT_FPS";
    case List::PicSequence: return "EXPORT_SEQ";
    }
    return "";
}

int ExportVideoLists::storedRow(List list) const
{
    const int64_t stored = UserDefaults::standardUserDefaults().integerForKey(key(list));
    // No list is ever empty, so the upper bound is at least 0. A stored 5 for the two-row order
    // list gives row 1, and a negative value gives row 0.
    return int(std::clamp<int64_t>(stored, 0, int64_t(texts(list).size()) - 1));
}

int ExportVideoLists::resolutionCode(int row) const
{
    // The codes always hold at least the 360 row, so any row, even one out of range, maps to a
    // valid code.
    return m_resolutionCodes[size_t(std::clamp(row, 0, int(m_resolutionCodes.size()) - 1))];
}
