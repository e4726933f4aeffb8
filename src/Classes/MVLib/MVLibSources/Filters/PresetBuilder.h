#pragma once
#include <filesystem>
#include <memory>
#include <vector>

#include "src/Classes/MVLib/MVLibSources/Filters/PresetRow.h"

class MVFilter;

// Builds a preset filter from its row (PresetRow.h tells the shapes). A stage or setting the tables do not know
// is logged and left out, so a broken row shows in the log and in the tests, never as a crash.
namespace PresetBuilder {

// The preset; `forPreview` gives an overlay preset its series' second picture alone.
std::shared_ptr<MVFilter> build(const PresetRow& row, bool forPreview = false);
// An overlay preset over the pictures of these files, in order; files that do not load are logged and skipped.
std::shared_ptr<MVFilter> buildWithOverlayFiles(const PresetRow& row, const std::vector<std::filesystem::path>& files);
// The files of an overlay preset's series found in the bundle: all of them, or for a preview its "i0002".
std::vector<std::filesystem::path> overlayFiles(const PresetRow& row, bool forPreview);

}
