#pragma once
#include <cstdio>
#include <string>

// The names of the files in a photo's folder, and the numbered names of group and photo folders.
namespace photofiles {

inline constexpr const char* kPhoto = "p.im";      // the data exactly as captured
inline constexpr const char* kMetadata = "m.dt";   // XML property list: "time", optional "gps"
inline constexpr const char* kRaw = "raw.dng";
inline constexpr const char* kLive = "live.mov";
inline constexpr const char* kPortrait = "portrait.dt";   // holds the photo's bytes; only its presence matters
// Left beside a photo whose copies could not be made because it cannot be decoded, so that no later start tries
// again; only its presence matters.
inline constexpr const char* kUndecodable = "undecodable.dt";
// The photo-library assets the photo was saved as (the review's save record).
inline constexpr const char* kSavedToLibrary = "library.dt";
inline constexpr const char* kScreen = "s.im";
inline constexpr const char* kThumb = "t.im";

inline constexpr const char* kPhotosFolder = "photos";
inline constexpr const char* kMetadataTimeKey = "time";
inline constexpr const char* kMetadataGpsKey = "gps";

// "%04i": four digits, zero-padded.
inline std::string folderName(int number)
{
    char name[16];
    std::snprintf(name, sizeof name, "%04i", number);
    return name;
}

}
