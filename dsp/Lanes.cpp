#include "Lanes.h"

bool CpuHasAvx2()
{
  // False too where the operating system does not save the upper halves of the vector
  // registers. The explicit init makes the answer right even before static
  // constructors have run.
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
