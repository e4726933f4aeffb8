#pragma once
#include <memory>
#include <string>

class LumioPicture;

// A lookup picture from the bundle (a file name with its extension), or null when it is missing or unreadable.
// That is logged once per file with `missingMessage`, and the caller leaves its lookup stage out instead of
// stopping: a missing resource must not take the application down.
std::shared_ptr<LumioPicture> lumioLookupPicture(const std::string& fileName, const std::string& missingMessage);
