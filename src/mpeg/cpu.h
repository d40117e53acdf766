// The processor features the decoder's explicit vector kernels need, asked once.
#pragma once

namespace vorn::mpeg {

inline bool haveAvx2() {
#if defined(__x86_64__)
  // Initialised first: the answer may be asked for while the library's constructors run.
  static const bool have = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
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

}  // namespace vorn::mpeg
