// Four (or two) doubles in one vector, for running several recursive filters side by side.
// Each operation on a Lanes4 is the IEEE operation of each lane on its own, so code on
// lanes gives the same bits as the scalar code it mirrors (the build never contracts
// a product and a sum into a fused multiply-add).
//
// Code on lanes is written once and compiled for more than one instruction set: inline
// functions (DROSKAVEL_LANES_INLINE) called from functions that carry a target
// attribute. Vectors are passed by reference only, since passing them by value would
// change the calling convention between those builds.
#pragma once

using Lanes4 = double __attribute__((vector_size(32)));
using Lanes2 = double __attribute__((vector_size(16)));
using LaneMask4 = long long __attribute__((vector_size(32)));

#define DROSKAVEL_LANES_INLINE inline __attribute__((always_inline))

// Whether the running CPU has AVX2 (and the operating system saves its registers).
bool CpuHasAvx2();

// All four lanes set to v.
DROSKAVEL_LANES_INLINE void LanesSplat(double v, Lanes4& out)
{
  out = Lanes4{v, v, v, v};
}

// Lanes of `a` where `mask` is set, of `b` elsewhere: a bit select, exact for any value.
DROSKAVEL_LANES_INLINE void LanesSelect(const LaneMask4& mask, const Lanes4& a, const Lanes4& b, Lanes4& out)
{
  out = reinterpret_cast<Lanes4>((reinterpret_cast<LaneMask4>(a) & mask) | (reinterpret_cast<LaneMask4>(b) & ~mask));
}

// A mask with lane k set where set[k] is true.
DROSKAVEL_LANES_INLINE void LanesMask(bool l0, bool l1, bool l2, bool l3, LaneMask4& out)
{
  out = LaneMask4{-static_cast<long long>(l0), -static_cast<long long>(l1), -static_cast<long long>(l2),
                  -static_cast<long long>(l3)};
}
