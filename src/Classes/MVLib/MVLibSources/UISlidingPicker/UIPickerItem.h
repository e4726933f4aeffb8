#pragma once
#include "platform/graphics/Image.h"
#include "platform/ui/views/TableView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One thing a picker shows as a thumbnail cell (a photo, a video or a filter variant), or, with sub-items, a
// group of them shown as one grid section titled by its name. Owners build the records and share them with the
// picker, which caches each item's thumbnail in it; pickers find items by the very record, so owners hand out
// the same shared record for as long as it stands for the same thing.
class UIPickerItem {
public:
    static constexpr int typePhoto = 1;
    static constexpr int typeVideo = 2;

    // Where the item's media lives: a file path (or file: URL); empty for items without media.
    const std::string& url() const { return m_url; }
    void setUrl(std::string url) { m_url = std::move(url); }
    // 1 photo (also groups and filter variants), 2 video; only 2 is ever tested.
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    bool isVideo() const { return m_type == typeVideo; }
    double duration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds; }
    const Image& image() const { return m_image; }
    void setImage(Image image) { m_image = std::move(image); }
    // Crop step, -1, 0 or 1, passed with each thumbnail request.
    int cropping() const { return m_cropping; }
    void setCropping(int cropping) { m_cropping = cropping; }
    // One crop step up (+1) or down (-1), never beyond -1..1.
    void stepCropping(int step)
    {
        if ((step > 0 && m_cropping < 1) || (step < 0 && m_cropping >= 0))
            m_cropping += step > 0 ? 1 : -1;
    }
    float aspectRatio() const { return m_aspectRatio; }
    void setAspectRatio(float ratio) { m_aspectRatio = ratio; }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::vector<std::shared_ptr<UIPickerItem>>& subitems() const { return m_subitems; }
    void setSubitems(std::vector<std::shared_ptr<UIPickerItem>> items) { m_subitems = std::move(items); }
    // Row = position within its group, section = the group's position; none for items read from a dictionary.
    const std::optional<ui::IndexPath>& indexPath() const { return m_indexPath; }
    void setIndexPath(std::optional<ui::IndexPath> indexPath) { m_indexPath = indexPath; }

private:
    std::string m_url;
    int m_type = 0;
    double m_duration = 0;
    Image m_image;
    int m_cropping = 0;
    float m_aspectRatio = 0;
    std::string m_name;
    std::vector<std::shared_ptr<UIPickerItem>> m_subitems;
    std::optional<ui::IndexPath> m_indexPath;
};
