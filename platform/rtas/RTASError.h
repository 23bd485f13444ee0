// The library's own failures. Thrown inside the library and carried to the host-call
// boundary, where the dispatch turns them into their result codes. Any thread.
#pragma once

#include "RTASHostInterface.h"

#include <exception>

class RTASError : public std::exception
{
public:
  explicit RTASError(RTASResult code) noexcept : mCode(code) {}

  RTASResult GetCode() const noexcept { return mCode; }
  const char* what() const noexcept override;

private:
  RTASResult mCode; // one of the library's negative codes
};
