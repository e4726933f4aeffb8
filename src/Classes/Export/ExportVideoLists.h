#pragma once
#include <string>
#include <vector>

// The choices of the export-as-video panel: resolution rows (only those the device's export presets allow),
// frame rates and picture order. A stored row is a position in its list; the resolution list maps each row to
// the movie writer's resolution code, since a device without the 720 preset shifts the rows.
class ExportVideoLists {
public:
    enum class List { Resolution, FrameRate, PicSequence };

    // Built from the device's export presets at the time of the call.
    ExportVideoLists();

    const std::vector<std::string>& texts(List list) const;
    static const char* key(List list);   // "EXPORT_RES", "EXPORT_FPS", "EXPORT_SEQ"
    // The stored row of a list, clamped to it (a value stored on another device may lie past its end).
    int storedRow(List list) const;
    // The resolution code of a resolution row.
    int resolutionCode(int row) const;

private:
    std::vector<std::string> m_resolutions;
    std::vector<int> m_resolutionCodes;
    std::vector<std::string> m_frameRates;
    std::vector<std::string> m_sequences;
};
