/*
 * Runs the block through std::call_once on the caller's flag.
 */
#include "platform/dispatch/Dispatch.h"

namespace dispatch {

void once(std::once_flag& flag, const Block& block) { std::call_once(flag, block); }

}
