#pragma once
// What the processor offers beyond the baseline the program is built for;
// the text scanners pick their widest form from it.

namespace pelorin {

// The scanners' forms, narrowest first.
enum class VectorForm { Plain, Sse2, Avx2 };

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

// The widest form the scanners of this thread may take: all the processor
// has, unless NarrowVectorForm says less.
inline VectorForm& VectorFormCap() {
    thread_local VectorForm cap = VectorForm::Avx2;
    return cap;
}

// Whether the scanners take `form`: the processor has it, and it is within
// the cap.
inline bool UseVectorForm(VectorForm form) {
    if (form > VectorFormCap()) return false;
    switch (form) {
        case VectorForm::Avx2:
            return HasAvx2();
        case VectorForm::Sse2:
#if defined(__SSE2__)
            return true;
#else
            return false;
#endif
        case VectorForm::Plain:
            return true;
    }
    return false;
}

// While it lives, the scanners of this thread take no form wider than
// `widest`: a test runs each form on any machine.
class NarrowVectorForm {
  public:
    explicit NarrowVectorForm(VectorForm widest) : before_(VectorFormCap()) {
        VectorFormCap() = widest;
    }
    ~NarrowVectorForm() { VectorFormCap() = before_; }
    NarrowVectorForm(const NarrowVectorForm&) = delete;
    NarrowVectorForm& operator=(const NarrowVectorForm&) = delete;

  private:
    VectorForm before_;
};

}  // namespace pelorin
