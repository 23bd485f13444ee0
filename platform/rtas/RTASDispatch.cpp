#include "RTASDispatch.h"

#include "RTASError.h"

#include <new>

RTASResult ResultCodeOfCurrentException() noexcept
{
  try
  {
    throw;
  }
  catch (const RTASError& error)
  {
    // A code that would read as success is no failure code of the library.
    return error.GetCode() < 0 ? error.GetCode() : kRTASUnknownException;
  }
  catch (const std::bad_alloc&)
  {
    return kRTASOutOfMemory;
  }
  catch (...)
  {
    return kRTASUnknownException;
  }
}
