#include "CEffectProcess.h"

#include "RTASError.h"

void CEffectProcess::Initialize()
{
  if (mInitialized)
  {
    throw RTASError(kRTASWrongState);
  }
  mInitialized = true;
  EffectInit();
}
