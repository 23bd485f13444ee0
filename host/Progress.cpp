/*
 * Redraws one percentage line on standard error in place, using carriage returns.
 */
#include "Progress.h"

#include <cstdio>
#include <unistd.h>

Progress::Progress(int64_t total)
  : mTotal(total), mShown(isatty(STDERR_FILENO) == 1), mLast(std::chrono::steady_clock::now())
{
}

Progress::~Progress()
{
  // Thirty spaces cover the longest line drawn, then the cursor goes back to the start.
  if (mDrawn) std::fprintf(stderr, "\r%30s\r", "");
}

void Progress::Update(int64_t done)
{
  if (!mShown || mTotal <= 0) return;
  const auto now = std::chrono::steady_clock::now();
  // For example, 512 of 2048 done gives 25.
  const int percent = static_cast<int>(done * 100 / mTotal);
  // Short renders finish before the first line would be drawn.
  if (percent == mLastPercent || now - mLast < std::chrono::milliseconds(200)) return;
  mLast = now;
  mLastPercent = percent;
  mDrawn = true;
  std::fprintf(stderr, "\rrendering %3d%%", percent);
  std::fflush(stderr);
}
