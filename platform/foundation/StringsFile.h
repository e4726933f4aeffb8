#pragma once
#include "platform/foundation/Result.h"

#include <map>
#include <span>
#include <string>

// The platform's ".strings" string tables: entries `"key" = "value";` with /* */ and // comments and C-style
// escapes (\n, \", \\, \U00E9 ...), in UTF-8, or UTF-16 with a byte-order mark.
namespace stringsfile {

// A malformed table is an error that names the line; no part of it is used.
Result<std::map<std::string, std::string>> parse(std::span<const uint8_t> bytes);

}
