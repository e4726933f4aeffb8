#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"

#include <span>

// The XML property-list form, parsed with libxml2 (no network, no entity expansion, bounded depth).
namespace plist::xml {

Result<Value> parse(std::span<const uint8_t> bytes);
Result<Data> serialize(const Value& value);

}
