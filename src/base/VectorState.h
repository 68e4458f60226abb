#pragma once

// Code of other libraries (the GUI toolkit's AVX drawing routines among them) may return with the
// upper halves of the processor's AVX registers still in use. Until they are cleared, every SSE
// instruction of the program's own floating-point code runs several times slower. A loop that
// does much floating-point work calls ClearUpperVectorState first; the call costs a cycle, and
// nothing on processors without AVX.
// Threading: any thread; it concerns the calling thread's registers only.

namespace base {

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
inline void ClearUpperVectorState()
{
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        asm volatile("vzeroupper");
}
#else
inline void ClearUpperVectorState() {}
#endif

} // namespace base
