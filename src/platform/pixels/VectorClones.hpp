#pragma once
// Hot pixel loops built twice, for AVX2 and for the baseline x86-64, the
// one the processor runs picked when the program loads (GCC's function
// multiversioning); elsewhere built once.

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define PLATFORM_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PLATFORM_VECTOR_CLONES
#endif
