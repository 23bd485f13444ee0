/*
 * Gives each library code a short fixed text for what(). Codes without their own case, such as
 * kRTASNoSuchControl and kRTASBadChunk, share the generic text.
 */
#include "RTASError.h"

const char* RTASError::what() const noexcept
{
  switch (mCode)
  {
    case kRTASNoSuchProcess: return "no such process";
    case kRTASBadArgument: return "bad argument";
    case kRTASNoSuchType: return "no such effect type";
    case kRTASWrongState: return "not allowed in this state";
    case kRTASCreateFailed: return "the plug-in created nothing";
    case kRTASNotLoaded: return "plug-in not loaded";
    case kRTASNoEditor: return "no editor";
    default: return "plug-in library error";
  }
}
