#pragma once
#include <cstddef>
#include <filesystem>

#include "platform/foundation/Result.h"
#include "platform/graphics/Bitmap.h"

// The raw reader program (platform/graphics/rawreading), started for each check or development of a DNG: it gets the
// photo's open file, its answer comes back through a pipe and the picture through shared memory. Bounded in memory
// (its own limits) and in time: past its time it is killed. Its crash, its hang, its excess or an answer that is none
// is that photo's clear error; no reader outlives the application that started it.
namespace rawreaderprocess {

// The program: $ZENTRIX_RAW_READER where set, else "zentrix-raw-reader" beside the executable or in a folder above
// it (build/<preset>/, as the bundle is found); an error that says so when there is none.
Result<std::filesystem::path> program();

// Whether the DNG open as `fd` (a regular file, which stays the caller's) develops into a picture and every one of its
// samples reads, read but not developed.
Result<void> check(int fd);
// The DNG open as `fd` developed (at half size when asked): its pixels, as the program made them.
Result<Bitmap> develop(int fd, bool halfSize);

// How long a reader may take, in seconds of the wall clock, before it is killed: $ZENTRIX_RAW_READER_TIME_LIMIT where
// set, else two minutes, far more than a 48 MP photo takes on a busy machine. Its processor time is bounded at four
// times that (its threads together).
double timeLimitSeconds();

// For tests: a time limit of their own (0: back to the one above), and whether the program acts out the faults a
// photo's file asks for (RawReaderAnswer.h), as a test's photo does to make it crash or hang.
void setTimeLimitForTests(double seconds);
void setTestFaults(bool allowed);
// For tests: the program to start in place of the one found (empty: the one found again).
void setProgramForTests(const std::filesystem::path& program);

}
