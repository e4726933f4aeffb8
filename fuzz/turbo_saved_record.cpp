// The Turbo recording's record of the frames handed to the photo library ("HighResRecordedFile_SavedToLibrary.plist"
// beside the recording in Documents; the input's first byte picks what stands there, a file, a folder, a link or a
// named pipe, CraftedTree.h, and the rest is its content), read as a frame's save asks it and written as it records
// one. Nothing outside the home is opened or changed and no named pipe holds it; recording one frame keeps the
// entries read for the others and reads back (SaveRecordSupport.h).
#include "ApplicationFolders.h"
#include "CraftedTree.h"
#include "SaveRecordSupport.h"
#include "src/Classes/PhotoManager/PhotoLibraryRecord.h"
#include "src/Classes/TurboRecorder/TurboRecordingFiles.h"

namespace fs = std::filesystem;
namespace record = photolibraryrecord;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::OutsideFolder& outside = fuzzsupport::OutsideFolder::shared();
    const fs::path home = fuzzsupport::applicationHome();
    const fs::path file = TurboRecordingFiles::savedToLibraryOf(home / "Documents/HighResRecordedFile.mov");
    fuzzsupport::buildTree(home, {fuzzsupport::storedFile(file.lexically_relative(home), {data, size})});
    outside.forget();

    // Frames as the saver names them: by their number and a hash of their pixels.
    const std::vector<std::string> variants{"frame 12 9e3779b97f4a7c15", "frame 0 0000000000000000",
                                            "frame 12 0123456789abcdef", "frame 4095 ffffffffffffffff"};
    fuzzsupport::checkRecording(
        variants, [&](const std::string& variant) { return record::handedAs(file, variant); },
        [&](const std::string& variant, const std::string& asset) {
            return record::handed(file, variant, asset, record::sourceOf(file, variant));
        });
    const std::string touched = outside.touched();
    FUZZ_CHECK(touched.empty(), "the record: " + touched);
    return 0;
}
