// The convolution engine's peers, each behind the same small interface: a plain FFTW
// overlap-save with partition = block (no latency only when every block has that
// size), a direct FIR written with SIMD intrinsics, and zita-convolver (built only when
// libzita-convolver-dev is installed).
#pragma once

#include <fftw3.h>

#include <memory>
#include <vector>

namespace bench
{
// Uniformly partitioned overlap-save: partitions of `block` taps, FFTs of 2·block, one
// spectrum per partition, products summed in interleaved complex form. Plans made with
// FFTW_MEASURE (the best FFTW offers a plain user). Every Process call takes exactly
// `block` samples.
class FftwOverlapSave
{
public:
  FftwOverlapSave(const std::vector<float>& taps, int block);
  ~FftwOverlapSave();
  FftwOverlapSave(const FftwOverlapSave&) = delete;
  FftwOverlapSave& operator=(const FftwOverlapSave&) = delete;

  void Process(const float* in, float* out);

private:
  int mBlock;
  int mParts;  // partitions of the response
  int mBins;   // block + 1
  int mStride; // complex values per stored spectrum, rounded up to keep FFTW's alignment
  int mNewest = 0;
  float* mWindow;          // the previous and the current block
  float* mTime;            // inverse transform
  fftwf_complex* mSpectra; // mParts input spectra, a ring
  fftwf_complex* mFilter;  // mParts response spectra, scaled by 1/(2·block)
  fftwf_complex* mSum;
  fftwf_plan mForward, mInverse;
};

// Direct-form FIR: each output a dot product of the reversed taps with the input
// history, four (SSE4.2) or eight (AVX2 with FMA) lanes wide, four accumulators.
class SimdFir
{
public:
  enum class Isa
  {
    kSse42,
    kAvx2
  };
  SimdFir(const std::vector<float>& taps, int maxBlock, Isa isa);

  void Process(const float* in, float* out, int n);

private:
  int mTaps;
  Isa mIsa;
  std::vector<float> mReversed; // h[taps − 1 − m], padded to a multiple of 32
  std::vector<float> mHistory;  // padded taps − 1 samples of history, then the block
};

// zita-convolver configured with one level whose partition is the block, so that it
// runs in the calling thread without latency (it needs blocks of at least 64).
class ZitaPeer
{
public:
  ZitaPeer(const std::vector<float>& taps, int block);
  ~ZitaPeer();
  void Process(const float* in, float* out);

private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};
} // namespace bench
