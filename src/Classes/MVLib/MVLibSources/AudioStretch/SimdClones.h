#pragma once

// Marks a hot loop to be compiled twice, for AVX2 and for the baseline, the loader picking what the processor
// has. Left out under the address sanitizer, whose interposed loader does not resolve the clones.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__)
#define AUDIO_SIMD_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define AUDIO_SIMD_CLONES
#endif
