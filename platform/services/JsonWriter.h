#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"

#include <string>

// JSON text of property-list values, for the services that write JSON lines.
namespace json {

// A quoted JSON string; `text` must be valid UTF-8.
std::string quoted(const std::string& text);

// Strings, numbers, booleans, arrays and dictionaries; null, data, dates, non-finite reals and text that is not
// UTF-8 are errors that name the offending key path.
Result<std::string> write(const plist::Value& value);

}
