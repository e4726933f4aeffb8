#pragma once
#include <cstdlib>
#include <string_view>

// CTest runs every benchmark once with $ZENTRIX_BENCH_SMOKE set, to show that it still builds and runs: each then
// works on a tiny input and times a single round, and its figures mean nothing.
inline bool benchSmoke()
{
    const char* value = std::getenv("ZENTRIX_BENCH_SMOKE");
    return value && *value && std::string_view(value) != "0";
}
