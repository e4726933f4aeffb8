// Draws every catalogue entry's look of one photo into a labelled grid, in catalogue order with group, title and
// fid: zentrix-filtersheet <photo> <output.jpg> [presets]. With "presets" every preset class instead, by name.

#include "platform/foundation/Paths.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilter.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilterClassRegistry.h"
#include "tools/contactsheet/ContactSheet.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// `filter` may be null, and then the cell is drawn without a picture.
struct Cell {
    std::string label;
    std::shared_ptr<LumioOutput> filter;
};

}

int main(int argc, char** argv)
{
    // Either two arguments, or three with the literal "presets" last; any other third word, as in
    // "foo", prints usage and exits with 2.
    if (argc != 3 && !(argc == 4 && std::string(argv[3]) == "presets")) {
        std::fprintf(stderr, "usage: zentrix-filtersheet <photo> <output.jpg> [presets]\n");
        return 2;
    }
    // The catalogue keeps its favourites in a home of its own, never the user's.
    const auto home = std::filesystem::temp_directory_path() / ("zentrix-filtersheet-" + std::to_string(::getpid()));
    // Set before FilterManager::instance is first called below, so the manager starts with this
    // directory as its home.
    paths::setHome(home);
    Result<Image> photo = Image::withContentsOfFile(argv[1]);
    if (!photo) {
        std::fprintf(stderr, "zentrix-filtersheet: %s\n", photo.error().message.c_str());
        return 1;
    }
    std::vector<Cell> cells;
    // argc is 4 only in the "presets" form, as the check above requires.
    if (argc == 4) {
        for (const std::string& name : MVFilterClassRegistry::standard().presetClassNames())
            cells.push_back({name, MVFilterClassRegistry::standard().makeFilter(name)});
    } else {
        // Labels read as group, then item, then fid; group "A", item "B" and fid 12 give "A / B
        // 12".
        FilterManager& manager = FilterManager::instance();
        for (const auto& item : manager.allFilters())
            cells.push_back({item->owner()->name() + " / " + item->name() + " " + std::to_string(item->fid()),
                             manager.filterForFilterItem(*item)});
    }
    // One cell more than there are filters: cell 0 holds the unfiltered photo and filter i goes in
    // cell i + 1, so 100 filters need 101 cells, which is 13 rows.
    ContactSheet sheet(cells.size() + 1);
    sheet.place(0, *photo, "(the photo)");
    int failures = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        // A null filter and a filter that returns an empty image are counted the same way: the
        // failure is reported and the cell keeps only its label.
        Image image = cells[i].filter ? cells[i].filter->newCGImageByFilteringCGImage(*photo) : Image();
        if (!image) {
            std::fprintf(stderr, "zentrix-filtersheet: %s drew nothing\n", cells[i].label.c_str());
            ++failures;
        }
        sheet.place(i + 1, image, cells[i].label);
    }
    // The manager is torn down and its temporary home deleted before the sheet is written, so a
    // failed write also leaves no directory behind.
    FilterManager::destroyInstance();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    auto written = sheet.writeJPEG(argv[2]);
    if (!written) {
        std::fprintf(stderr, "zentrix-filtersheet: %s\n", written.error().message.c_str());
        return 1;
    }
    // The exit code is 1 if any filter drew nothing, even though the sheet was still written.
    return failures == 0 ? 0 : 1;
}
