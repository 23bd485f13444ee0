// A process rendered on the host's processor in real time: the library's render
// callback, which serves the process in blocks no longer than its block length.
//
// Threads: RenderCallback runs on the host's real-time thread, OUTSIDE the group-wide
// critical section, at the same time as host calls on other threads; never two renders
// of one process at once. It reads only the bypass flag, the channel counts and the
// block length, and never allocates or locks. Everything else as CEffectProcess.
//
// The framework's process overrides RenderAudio; it copies input to output itself
// while bypassed (under its own mutex), so the hook is called in both cases.
#pragma once

#include "CEffectProcess.h"

class CEffectProcessRTAS : public CEffectProcess
{
public:
  // The block length the process works in and sizes its buffers for: the host's
  // maximum when the host offers variable block lengths, else 32. Fixed at construction.
  long GetMaximumRTASQuantum() const;

  // inputs and outputs hold one channel per audio input and output of the effect type.
  // Calls RenderAudio once per slice of at most GetMaximumRTASQuantum frames, the last
  // slice possibly shorter. Results: kRTASNoError (also for 0 frames, which renders
  // nothing and reads no channel); kRTASBadArgument for a frame count below 0 or above
  // RTAS_MAX_RENDER_FRAMES or a missing channel; kRTASWrongState before EffectInit has
  // completed. Exceptions from the hook become codes.
  RTASResult RenderCallback(const float* const* inputs, float* const* outputs, int32_t numFrames) noexcept override;

protected:
  // One slice: numFrames frames from 1 to GetMaximumRTASQuantum. bypassed is the
  // library's bypass flag for the slice.
  virtual void RenderAudio(const float* const* /*inputs*/, float* const* /*outputs*/, long /*numFrames*/,
                           bool /*bypassed*/)
  {
  }
};
