// The factory: the one place that makes a plug-in object.
#include "Droskavel.h"
#include "IPlugProcess.h"
#include "WDL_Mutex.h"

IPlugRTAS* MakePlug()
{
  // Serialises constructions across the bundle; created once even when two first
  // calls race (a function-local static), and left on every way out.
  static WDL_Mutex sMutex;
  WDL_MutexLock lock(&sMutex);
  return new Droskavel(IPlugInstanceInfo{});
}
