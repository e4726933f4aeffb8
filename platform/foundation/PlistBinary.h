#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"

#include <span>

// The binary property-list form ("bplist00"), read and written by our own code so that every date, every
// 64-bit integer and hostile input (cycles, deep nesting, references past the end) are handled.
namespace plist::binary {

bool looksBinary(std::span<const uint8_t> bytes);
Result<Value> parse(std::span<const uint8_t> bytes);
Result<Data> serialize(const Value& value);

}
