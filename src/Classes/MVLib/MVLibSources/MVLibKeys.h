#pragma once

// The user-defaults keys the filter library reads. The application writes them from its settings and names
// them in its own Keys.h through these constants, so each key is spelled once.
namespace mvkeys {

// Whether the filter picker shows large thumbnails (non-zero) or small ones.
inline constexpr char previewThumbnail[] = "PREVIEWTHUMBNAILKEY";

}
