// Which wider instruction sets the running processor offers, for the few loops that
// have a wide variant. Read-only after start-up; any thread.
#pragma once

// Checked once per process during static initialisation (not through ifunc
// resolvers, which run before sanitizer runtimes are ready).
inline bool CpuHasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

// The 512-bit float operations (AVX-512 F): twice the lanes of AVX2 per instruction.
inline bool CpuHasAvx512()
{
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f");
#else
  return false;
#endif
}
