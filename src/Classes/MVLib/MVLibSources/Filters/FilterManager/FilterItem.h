#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

// One node of the filter catalogue: the root, a group (its subItems) or a filter item (the class it stands for,
// its title and six-digit fid), with the four values handed to the filter's colour adjust stage and a cached
// thumbnail. A random variant is an item with its own adjustment values and no owner.
class FilterItem {
public:
    FilterItem() = default;

    const Image& image() const { return m_image; }
    void setImage(Image image) { m_image = std::move(image); }
    // Empty for the root and for groups.
    const std::string& className() const { return m_className; }
    void setClassName(std::string className) { m_className = std::move(className); }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& description() const { return m_description; }
    void setDescription(std::string description) { m_description = std::move(description); }

    const std::vector<std::shared_ptr<FilterItem>>& subItems() const { return m_subItems; }
    std::vector<std::shared_ptr<FilterItem>>& mutableSubItems() { return m_subItems; }

    // Not retained: a filter item's group, a group's root; none for the root, the Favorites group and variants.
    std::shared_ptr<FilterItem> owner() const { return m_owner.lock(); }
    void setOwner(const std::shared_ptr<FilterItem>& owner) { m_owner = owner; }

    int32_t fid() const { return m_fid; }
    void setFid(int32_t fid) { m_fid = fid; }

    float adjustContrast() const { return m_adjustContrast; }
    void setAdjustContrast(float value) { m_adjustContrast = value; }
    float adjustSaturation() const { return m_adjustSaturation; }
    void setAdjustSaturation(float value) { m_adjustSaturation = value; }
    float adjustGamma() const { return m_adjustGamma; }
    void setAdjustGamma(float value) { m_adjustGamma = value; }
    float adjustBrightness() const { return m_adjustBrightness; }
    void setAdjustBrightness(float value) { m_adjustBrightness = value; }

    // The names from this node up to the root (not included), outermost first, joined by " : ".
    std::string getPathString() const;

private:
    Image m_image;
    std::string m_className;
    std::string m_name;
    std::string m_description;
    std::vector<std::shared_ptr<FilterItem>> m_subItems;
    std::weak_ptr<FilterItem> m_owner;
    int32_t m_fid = 0;
    float m_adjustContrast = 0;
    float m_adjustSaturation = 1;
    float m_adjustGamma = 0;
    float m_adjustBrightness = 0;
};
