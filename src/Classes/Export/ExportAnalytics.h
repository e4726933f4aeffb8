#pragma once

// Names of the analytics events of the export of photos.
inline constexpr char kEventExportAsVideoSucceeded[] = "export_as_vid_suc";
inline constexpr char kEventSharePhoto[] = "share_photo";
inline constexpr char kEventExportAsVideo[] = "export_as_vid";
