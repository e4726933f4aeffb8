#pragma once
#include <memory>
#include <string>
#include <vector>

class LumioOutput;

// The filter classes the catalogue and the presets may name, and nothing else: the preset rows, this library's
// own kernels and the pipeline's table. A name from anywhere (a stored favourite, a catalogue row) makes only
// what these compiled-in tables hold.
class MVFilterClassRegistry {
public:
    static const MVFilterClassRegistry& standard();

    // A new instance of the class: a preset built from its row (its preview form when asked and it has one), one
    // of this library's kernels or a pipeline filter. Null, with a log line, for a name no table has.
    std::shared_ptr<LumioOutput> makeFilter(const std::string& className, bool forPreview = false) const;
    bool hasClass(const std::string& className) const;
    // Whether instances of the class are MVFilters (the presets and the plain group).
    bool isPresetClass(const std::string& className) const;
    // Whether the class has a lighter preview form (the overlay presets: one picture instead of the series).
    bool respondsToInitForPreview(const std::string& className) const;
    // Every preset class, in row order.
    std::vector<std::string> presetClassNames() const;

private:
    MVFilterClassRegistry() = default;
};
