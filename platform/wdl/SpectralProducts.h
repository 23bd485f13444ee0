// Sums of products of stored spectra: the multiply-accumulate at the heart of every
// frequency-domain partition. Complex arrays are held split: real parts, then the
// imaginary parts `stride` floats later.
// Threading: pure functions on the caller's arrays; any thread, never allocate or lock.
#pragma once

#include <cstddef>

// acc[k] = Σ over t < terms of X_t[k]·H_t[k] for bins k < bins (a multiple of 16),
// X_t starting at x + t·xStep and H_t at h + t·hStep. Each bin's terms are added in
// order of t, every lane on its own and without fused multiply-add, so every width
// gives the same bits. The widest one the processor offers is used.
void SpectralProducts(int bins, int stride, int terms, const float* x, std::ptrdiff_t xStep, const float* h,
                      std::ptrdiff_t hStep, float* acc);

// The same with lanes of one given width (4, 8 or 16 floats), for tests that hold the
// widths to identical bits. Returns false, doing nothing, when the processor lacks it.
bool SpectralProductsOfWidth(int width, int bins, int stride, int terms, const float* x, std::ptrdiff_t xStep,
                             const float* h, std::ptrdiff_t hStep, float* acc);
