// A growable run of bytes that parameter state is written to and read from.
// Not thread-safe; owned by one call.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

class ByteChunk
{
public:
  // Appends the bytes of `value`; false when the chunk could not grow.
  template <typename T>
  bool Put(const T* value)
  {
    try
    {
      const auto* p = reinterpret_cast<const uint8_t*>(value);
      mBytes.insert(mBytes.end(), p, p + sizeof(T));
      return true;
    }
    catch (const std::bad_alloc&)
    {
      return false;
    }
  }
  // Reads a value at startPos; returns the position after it, or -1 when fewer than
  // sizeof(T) bytes remain there.
  template <typename T>
  int Get(T* value, int startPos) const
  {
    if (startPos < 0 || static_cast<size_t>(startPos) + sizeof(T) > mBytes.size()) return -1;
    std::memcpy(value, mBytes.data() + startPos, sizeof(T));
    return startPos + static_cast<int>(sizeof(T));
  }
  // Appends `size` raw bytes; false when the chunk could not grow.
  bool PutBytes(const void* data, int size)
  {
    if (size <= 0) return true;
    try
    {
      const auto* p = static_cast<const uint8_t*>(data);
      mBytes.insert(mBytes.end(), p, p + size);
      return true;
    }
    catch (const std::bad_alloc&)
    {
      return false;
    }
  }

  // Room for `size` bytes in all, so that the values that follow grow the chunk once;
  // false when it could not grow.
  bool Reserve(int size)
  {
    try
    {
      if (size > 0) mBytes.reserve(static_cast<size_t>(size));
      return true;
    }
    catch (const std::bad_alloc&)
    {
      return false;
    }
  }

  int Size() const { return static_cast<int>(mBytes.size()); }
  const uint8_t* GetBytes() const { return mBytes.data(); }

private:
  std::vector<uint8_t> mBytes;
};
