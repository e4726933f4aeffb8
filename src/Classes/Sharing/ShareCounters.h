#pragma once

// The marks every share path leaves as soon as it starts: "Count2" = 4 and "Shared" = YES, saved at once.
namespace sharecounters {

void markShared();

}
