#pragma once
#include <filesystem>
#include <memory>

class FilterItem;

// One conversion job: what to convert, where the result goes, the job's temporary places, and for a movie its
// speed and the kept part.
class MVConvertItem : public std::enable_shared_from_this<MVConvertItem> {
public:
    static constexpr int photoJob = 1;

    int itemType() const { return m_itemType; }
    void setItemType(int type) { m_itemType = type; }
    // Frame times are multiplied by 2^rate2Pow: 1 lasts twice as long, -1 half as long.
    int rate2Pow() const { return m_rate2Pow; }
    void setRate2Pow(int power) { m_rate2Pow = power; }
    // The kept part as fractions of the duration; a caller sets 1 as the end for the whole movie.
    float startPos() const { return m_startPos; }
    void setStartPos(float position) { m_startPos = position; }
    float endPos() const { return m_endPos; }
    void setEndPos(float position) { m_endPos = position; }
    const std::filesystem::path& sourceURL() const { return m_sourceURL; }
    void setSourceURL(std::filesystem::path url) { m_sourceURL = std::move(url); }
    const std::filesystem::path& targetURL() const { return m_targetURL; }
    void setTargetURL(std::filesystem::path url) { m_targetURL = std::move(url); }
    const std::shared_ptr<FilterItem>& filterItem() const { return m_filterItem; }
    void setFilterItem(std::shared_ptr<FilterItem> item) { m_filterItem = std::move(item); }

    // Made on first read, then kept: tmp/mvlib/<the job's number in hexadecimal>, and inside it "sl" and "tt"
    // with "img" (a photo job) or "mov".
    const std::filesystem::path& tempURL();
    const std::filesystem::path& sourceLinkURL();
    const std::filesystem::path& targetTempURL();
    void setTempURL(std::filesystem::path url) { m_tempURL = std::move(url); }
    void setSourceLinkURL(std::filesystem::path url) { m_sourceLinkURL = std::move(url); }
    void setTargetTempURL(std::filesystem::path url) { m_targetTempURL = std::move(url); }

private:
    std::filesystem::path inTemp(const char* name);

    int m_itemType = 0;
    int m_rate2Pow = 0;
    float m_startPos = 0;
    float m_endPos = 0;
    std::filesystem::path m_sourceURL;
    std::filesystem::path m_sourceLinkURL;
    std::filesystem::path m_tempURL;
    std::filesystem::path m_targetURL;
    std::filesystem::path m_targetTempURL;
    std::shared_ptr<FilterItem> m_filterItem;
};
