// Shared by the fuzz targets: reading typed values from the fuzzer's bytes, and a check
// that stops the run with a message (the fuzzer, or the corpus test, then fails).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define FUZZ_CHECK(condition) \
  do \
  { \
    if (!(condition)) \
    { \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort(); \
    } \
  } while (0)

// The fuzzer's bytes as a stream of values; reads past the end give zeros.
class FuzzInput
{
public:
  FuzzInput(const uint8_t* data, size_t size) : mData(data), mSize(size) {}

  size_t Remaining() const { return mSize - mPos; }

  template <typename T>
  T Take()
  {
    T value{};
    const size_t n = Remaining() < sizeof(T) ? Remaining() : sizeof(T);
    if (n > 0) std::memcpy(&value, mData + mPos, n);
    mPos += n;
    return value;
  }

  // Up to `count` bytes into `out`; the rest of `out` is left as it was. Returns the
  // number copied.
  size_t TakeBytes(void* out, size_t count)
  {
    const size_t n = Remaining() < count ? Remaining() : count;
    if (n > 0) std::memcpy(out, mData + mPos, n);
    mPos += n;
    return n;
  }

private:
  const uint8_t* mData;
  size_t mSize;
  size_t mPos = 0;
};
