// Kernels in more than one instruction-set form, and the choice of the form this processor
// runs. The x86-64 build carries an AVX2 form of a kernel beside its SSE2 form, which every
// x86-64 processor runs, and for some kernels an AVX-512 form too, and picks once, on first
// use, so that the module still loads and runs on a processor without them. The i386 build has
// the SSE2 forms only.
//
// Every form of a kernel performs the same IEEE operations in the same order, so that each
// gives the same bits: additions, multiplications, divisions and square roots are correctly
// rounded in every width. The module is built with -ffp-contract=off, so that no a * b + c is
// fused into one rounding.
#pragma once

#if defined(__x86_64__)
#define RMSNOISE_AVX2_FORMS 1
#define RMSNOISE_AVX512_FORMS 1
// Compiles one function for AVX2; what it calls inline takes the same instructions.
#define RMSNOISE_AVX2 __attribute__((target("avx2")))
// The same for AVX-512 with 64-bit lanes of any width (F, DQ and VL); AVX2 inline in it too.
#define RMSNOISE_AVX512 __attribute__((target("avx2,avx512f,avx512dq,avx512vl")))
#else
#define RMSNOISE_AVX2_FORMS 0
#define RMSNOISE_AVX512_FORMS 0
#endif

// Whether this processor and its system run AVX2 instructions; found once.
bool ProcessorRunsAVX2();
// Whether they run AVX-512 F, DQ and VL, with the system saving the mask and 512-bit registers;
// found once.
bool ProcessorRunsAVX512();

// The form of a kernel for this processor: the AVX2 form where it runs, else the SSE2 form.
#if RMSNOISE_AVX2_FORMS
#define RMSNOISE_FORM_FOR_PROCESSOR(sse2Form, avx2Form) \
  (ProcessorRunsAVX2() ? (avx2Form) : (sse2Form))
#else
#define RMSNOISE_FORM_FOR_PROCESSOR(sse2Form, avx2Form) (sse2Form)
#endif

// The widest of three forms this processor runs.
#if RMSNOISE_AVX512_FORMS
#define RMSNOISE_WIDEST_FORM_FOR_PROCESSOR(sse2Form, avx2Form, avx512Form) \
  (ProcessorRunsAVX512() ? (avx512Form) : RMSNOISE_FORM_FOR_PROCESSOR(sse2Form, avx2Form))
#else
#define RMSNOISE_WIDEST_FORM_FOR_PROCESSOR(sse2Form, avx2Form, avx512Form) (sse2Form)
#endif
