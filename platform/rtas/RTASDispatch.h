// The boundary of every host call after load: the call runs inside the group-wide
// critical section, and whatever it throws becomes a result code. The section is
// released before the code is returned, also on failure. Any thread; blocks while
// another thread is inside the section.
//
// Rendering does not come through here: it runs outside the critical section.
#pragma once

#include "CProcessGroup.h"
#include "RTASHostInterface.h"

#include <mutex>

// Call only inside a catch handler: the code of the exception being handled.
// RTASError gives its own code, std::bad_alloc kRTASOutOfMemory, anything else
// kRTASUnknownException.
RTASResult ResultCodeOfCurrentException() noexcept;

// Runs call() (returning RTASResult) inside the group's critical section. A group whose
// initialisation has not completed gives kRTASWrongState.
template <typename Call>
RTASResult DispatchHostCall(CProcessGroup& group, Call&& call) noexcept
{
  try
  {
    std::lock_guard<std::recursive_mutex> lock(group.GetCriticalSection());
    return call();
  }
  catch (...)
  {
    return ResultCodeOfCurrentException();
  }
}
