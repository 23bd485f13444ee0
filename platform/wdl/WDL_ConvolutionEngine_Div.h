// Zero-latency partitioned convolution of one channel with an impulse response.
// A thin front over ZeroLatencyConvolver (the arithmetic) and SampleQueue (the
// ready output).
//
// Every output sample is the exact sum to float rounding; the rounding grows with the
// energy of the response beyond its first taps (for dense responses such as a speaker
// cabinet's, it stays under 1e-7 of the response's L1 norm times the input's peak). A
// call that brings many frames is convolved with bigger transforms than one that
// brings few, so the same audio split into blocks differently may give outputs that
// differ at float-rounding level; the same sequence of calls always gives the same bits.
//
// Threading: not thread-safe; the owner serialises all calls. The constructor and
// SetImpulse allocate and plan FFTs (never call them on a path that must not
// allocate), except that SetImpulse with the response in use, or the one in use before
// it, only clears; engines on different threads may load at the same time. Add/Avail/Get/
// Advance never lock and never allocate as long as the ready output, queued plus
// added, fits the room reserved at construction (4096 frames). No block size is
// declared, so a larger block grows that room once, inside Add, and later blocks of
// that size no longer allocate.
#pragma once

class WDL_ImpulseBuffer;

class WDL_ConvolutionEngine_Div
{
public:
  WDL_ConvolutionEngine_Div();
  ~WDL_ConvolutionEngine_Div();
  WDL_ConvolutionEngine_Div(const WDL_ConvolutionEngine_Div&) = delete;
  WDL_ConvolutionEngine_Div& operator=(const WDL_ConvolutionEngine_Div&) = delete;

  // Discards everything held (response, queued input and output) and rebuilds from
  // channel 0 of `impulse`, starting at `impulse_offset` and at most `max_imp_size`
  // samples (0: all); the response in use until then is kept aside, so that a change
  // back to it needs no new build. The FFT sizes are the engine's choice; `maxfft_size` and
  // `known_blocksize` are hints only and 0 means none. Only zero latency is
  // offered, whatever `latency_allowed` asks. Returns the latency: 0.
  // Throws std::bad_alloc when memory runs out; the engine then holds no response
  // (it outputs silence) and stays usable.
  int SetImpulse(WDL_ImpulseBuffer* impulse, int maxfft_size = 0, int known_blocksize = 0, int max_imp_size = 0,
                 int impulse_offset = 0, int latency_allowed = 0);

  // Takes a copy of `len` samples of channel 0 (bufs[0]); further channels are
  // ignored. The `len` output samples are ready at once.
  void Add(float** bufs, int len, int nch);
  // How many output samples are ready, never more than `wantSamples`.
  int Avail(int wantSamples);
  // The output channel list; entry 0 points at the ready samples, oldest first.
  float** Get();
  // Consumes `len` ready samples.
  void Advance(int len);

private:
  struct Impl;
  Impl* mImpl;
};
