// The processor features that the explicit vector kernels need, asked once a process. Kernels
// compiled with target_clones choose themselves; these serve the ones written with intrinsics
// or Highway's static targets.
#pragma once

namespace vorn {

// AVX2.
inline bool haveAvx2() {
#if defined(__x86_64__)
  // Initialised first: the answer may be asked for while the library's constructors run.
  static const bool have = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
  return have;
#else
  return false;
#endif
}

// AVX2 with the features Highway's AVX2 target lets the compiler use in loops of plain integer
// arithmetic (BMI, BMI2, FMA; its others, F16C, LZCNT and MOVBE, serve operations they lack).
inline bool haveAvx2Target() {
#if defined(__x86_64__)
  static const bool have = haveAvx2() && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
                           __builtin_cpu_supports("fma");
  return have;
#else
  return false;
#endif
}

// The vector kernel where the processor has AVX2, else its plain twin: a kernel chosen once, as
// the library loads, is then one indirect call.
template <class Kernel>
Kernel chosenKernel(Kernel vector, Kernel plain) {
  return haveAvx2() ? vector : plain;
}

}  // namespace vorn
