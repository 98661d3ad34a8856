#pragma once

// The vector forms of the pixel pipelines are compiled for wider instruction sets than the
// build's, between SIMD_BEGIN_AVX2 or SIMD_BEGIN_AVX512 and SIMD_END, and run only where the
// processor has them (CpuHasAvx2, CpuHasAvx512). x86-64 with GCC or clang only
// (SIMD_X86 defined).

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SIMD_X86 1

#if defined(__clang__)
#define SIMD_BEGIN_AVX2                                                                                      \
    _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define SIMD_BEGIN_AVX512                                                                                    \
    _Pragma("clang attribute push(__attribute__((target(\"avx512f,avx512bw\"))), apply_to = function)")
#define SIMD_END _Pragma("clang attribute pop")
#else
#define SIMD_BEGIN_AVX2 _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define SIMD_BEGIN_AVX512 _Pragma("GCC push_options") _Pragma("GCC target(\"avx512f,avx512bw\")")
#define SIMD_END _Pragma("GCC pop_options")
#endif

namespace platform {

[[nodiscard]] inline bool CpuHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
// The AVX-512 forms need the foundation and the byte and word instructions.
[[nodiscard]] inline bool CpuHasAvx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

} // namespace platform

#endif
