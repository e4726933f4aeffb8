#pragma once
#include "platform/foundation/Result.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

using QueryItems = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes every byte outside the unreserved set of RFC 3986 (letters, digits, "-", ".", "_", "~"),
// so that one value can stand in a query or an OAuth parameter without changing its neighbours.
std::string percentEncode(std::string_view value);

// Undoes percent-encoding; "+" stays "+". A "%" not followed by two hexadecimal digits is an error.
Result<std::string> percentDecode(std::string_view text);

// "name=value&..." with each name and value encoded on its own.
std::string buildQuery(const QueryItems& items);

// The pairs of a query, each name and value decoded. A pair without "=" or a bad escape is an error.
Result<QueryItems> parseQuery(std::string_view query);

}
