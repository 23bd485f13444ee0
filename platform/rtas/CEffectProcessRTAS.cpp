/*
 * Splits a host render call into slices no longer than the block length and passes each slice to
 * RenderAudio. The call checks readiness, the frame count and the channel pointers first, and
 * turns any exception into a result code.
 */
#include "CEffectProcessRTAS.h"

#include "EPlugIn_StemFormat.h"
#include "ProcessHostSettings.h"
#include "RTASDispatch.h"

namespace
{
// Whether the host gave count channels (none may be missing).
template <typename Sample>
bool HasChannels(Sample* const* channels, int count)
{
  // With no channels expected, even a null array is accepted.
  if (count == 0)
  {
    return true;
  }
  // The cap keeps the count within the fixed slice arrays in RenderCallback.
  if (!channels || count > kMaxStemFormatChannels)
  {
    return false;
  }
  for (int i = 0; i < count; ++i)
  {
    if (!channels[i])
    {
      return false;
    }
  }
  return true;
}
} // namespace

long CEffectProcessRTAS::GetMaximumRTASQuantum() const
{
  return BlockLengthFor(GetHostSettings());
}

RTASResult CEffectProcessRTAS::RenderCallback(const float* const* inputs, float* const* outputs,
                                              int32_t numFrames) noexcept
{
  try
  {
    if (!IsReadyToRender())
    {
      return kRTASWrongState;
    }
    if (numFrames < 0 || numFrames > RTAS_MAX_RENDER_FRAMES)
    {
      return kRTASBadArgument;
    }
    if (numFrames == 0)
    {
      return kRTASNoError; // nothing is read or written, so the channels do not matter
    }
    const int numInputs = GetNumInputs();
    const int numOutputs = GetNumOutputs();
    if (!HasChannels(inputs, numInputs) || !HasChannels(outputs, numOutputs))
    {
      return kRTASBadArgument;
    }
    const long quantum = GetMaximumRTASQuantum();
    const float* sliceInputs[kMaxStemFormatChannels];
    float* sliceOutputs[kMaxStemFormatChannels];
    for (long done = 0; done < numFrames;)
    {
      // For example, 100 frames with a block length of 32 give slices of 32, 32, 32 and 4.
      const long frames = numFrames - done < quantum ? numFrames - done : quantum;
      for (int i = 0; i < numInputs; ++i)
      {
        // Each slice's channel pointers are offset by the frames already done, so RenderAudio
        // always starts at index 0.
        sliceInputs[i] = inputs[i] + done;
      }
      for (int i = 0; i < numOutputs; ++i)
      {
        sliceOutputs[i] = outputs[i] + done;
      }
      // The bypass flag is read again for each slice, so a change during a long call takes effect
      // at the next slice.
      RenderAudio(sliceInputs, sliceOutputs, frames, IsBypassed());
      done += frames;
    }
    return kRTASNoError;
  }
  catch (...)
  {
    // The function is noexcept, so every exception has to end here as a code.
    return ResultCodeOfCurrentException();
  }
}
