// A zero-filled float array aligned for SIMD loads and FFTW's new-array execute.
// Allocated through operator new so that allocation failures can be injected.
// Threading: Allocate may allocate and throw std::bad_alloc; everything else is
// plain access that never allocates or locks.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

class AlignedFloats
{
public:
  // 64 bytes covers every SIMD width FFTW uses, so all our arrays share one
  // alignment class with the arrays its plans were made for.
  static constexpr std::size_t kAlignment = 64;

  AlignedFloats() = default;
  explicit AlignedFloats(std::size_t count) { Allocate(count); }
  ~AlignedFloats() { Free(); }
  AlignedFloats(const AlignedFloats&) = delete;
  AlignedFloats& operator=(const AlignedFloats&) = delete;
  AlignedFloats(AlignedFloats&& other) noexcept
    : mData(std::exchange(other.mData, nullptr)), mCount(std::exchange(other.mCount, 0))
  {
  }
  AlignedFloats& operator=(AlignedFloats&& other) noexcept
  {
    if (this != &other)
    {
      Free();
      mData = std::exchange(other.mData, nullptr);
      mCount = std::exchange(other.mCount, 0);
    }
    return *this;
  }

  // Replaces the contents with `count` zeros. On std::bad_alloc the old contents stay.
  void Allocate(std::size_t count)
  {
    float* data = nullptr;
    if (count > 0)
    {
      data = static_cast<float*>(::operator new(count * sizeof(float), std::align_val_t(kAlignment)));
      std::memset(data, 0, count * sizeof(float));
    }
    Free();
    mData = data;
    mCount = count;
  }

  void Zero()
  {
    if (mCount > 0) std::memset(mData, 0, mCount * sizeof(float));
  }

  float* data() { return mData; }
  const float* data() const { return mData; }
  std::size_t size() const { return mCount; }

private:
  void Free()
  {
    if (mData) ::operator delete(mData, std::align_val_t(kAlignment));
    mData = nullptr;
    mCount = 0;
  }

  float* mData = nullptr;
  std::size_t mCount = 0;
};

// Rounds a float count up so that arrays placed one after another stay aligned.
constexpr int AlignedCount(int count)
{
  constexpr int kStep = static_cast<int>(AlignedFloats::kAlignment / sizeof(float));
  return (count + kStep - 1) / kStep * kStep;
}
