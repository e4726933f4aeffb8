#pragma once

// Marks a hot loop to be compiled three times, for x86-64-v4 (AVX-512, whose 32 vector registers hold a radix-16
// butterfly), for x86-64-v3 (AVX2 and FMA) and for the baseline, the loader picking what the processor has. Not
// under the thread sanitizer: the loader runs the choosing code before the sanitizer's runtime is up, and the
// instrumented code crashes there.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define AUDIO_SIMD_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define AUDIO_SIMD_CLONES
#endif

// Eight floats handled as one value: one register in the AVX2 clones, two in the baseline.
typedef float Lanes __attribute__((vector_size(32)));
typedef int LaneIndexes __attribute__((vector_size(32)));
typedef float UnalignedLanes __attribute__((vector_size(32), aligned(4), may_alias));
constexpr long laneWidth = 8;

// By reference, so that no function passes lanes by value where the baseline has no register for them.
inline void loadLanes(Lanes& v, const float* p) { v = *reinterpret_cast<const UnalignedLanes*>(p); }
inline void storeLanes(float* p, const Lanes& v) { *reinterpret_cast<UnalignedLanes*>(p) = v; }
