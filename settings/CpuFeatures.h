#pragma once
// What the processor offers beyond the baseline the program is built for;
// the text scanners pick their widest form from it.

namespace pelorin {

// True where the processor has AVX2 (x86-64 only). Inline: the scanners ask
// on every call.
inline bool HasAvx2() {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

}  // namespace pelorin
