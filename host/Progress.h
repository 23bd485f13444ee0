// A progress line for long renders, drawn on standard error only when that is a
// terminal, at most a few times a second. Not thread-safe: the rendering thread owns it.
#pragma once

#include <chrono>
#include <cstdint>

class Progress
{
public:
  explicit Progress(int64_t total);
  ~Progress(); // clears the line
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Update(int64_t done);

private:
  int64_t mTotal;
  bool mShown; // whether standard error is a terminal
  bool mDrawn = false;
  int mLastPercent = -1;
  std::chrono::steady_clock::time_point mLast;
};
