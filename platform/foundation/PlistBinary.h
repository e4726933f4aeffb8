#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"

#include <functional>
#include <span>
#include <string>

// The binary property-list form ("bplist00"), read and written by our own code so that every date, every
// 64-bit integer and hostile input (cycles, deep nesting, references past the end) are handled.
namespace plist::binary {

bool looksBinary(std::span<const uint8_t> bytes);
Result<Value> parse(std::span<const uint8_t> bytes);
// As parse, for a dictionary at the top holding an array under `key`: each element of the array is handed to `each`
// as it is read instead of kept, so that a file of many elements costs the memory of one at a time; the dictionary's
// other values are read and let go. True once every element is handed; false when the top is no dictionary, holds no
// array under `key` or holds `key` twice; an error where parse fails. Elements may have been handed before either.
Result<bool> parseElementsOf(std::span<const uint8_t> bytes, const std::string& key,
                             const std::function<void(Value&&)>& each);
Result<Data> serialize(const Value& value);

}
