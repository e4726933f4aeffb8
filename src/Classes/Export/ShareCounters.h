#pragma once

// What every share path records as it starts, for the prompts that count the application's use.
namespace sharecounters {

// "Count2" = 4 and "Shared" = YES, saved at once.
void markShared();

}
