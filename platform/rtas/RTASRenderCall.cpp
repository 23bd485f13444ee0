// The table's render entry. It runs on the host's real-time thread and takes no
// critical section: it only finds the process (under the process table's own short
// lock) and hands over to the process's render callback.

#include "CEffectProcess.h"
#include "RTASHostCalls.h"

#include <memory>

namespace rtas_host_calls
{
RTASResult RenderAudio(int32_t processIndex, const float* const* inputs, float* const* outputs, int32_t numFrames)
{
  CEffectGroup* group = gLoadedGroup.load();
  if (!group)
  {
    return kRTASNotLoaded;
  }
  try
  {
    const std::shared_ptr<CEffectProcess> process = group->GetProcesses().Share(processIndex);
    if (!process)
    {
      return kRTASNoSuchProcess;
    }
    return process->RenderCallback(inputs, outputs, numFrames); // kRTASWrongState unless it renders in real time
  }
  catch (...)
  {
    return ResultCodeOfCurrentException();
  }
}
} // namespace rtas_host_calls
