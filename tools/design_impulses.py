#!/usr/bin/python3
"""Designs the five built-in impulse responses and writes dsp/ImpulseResponses.cpp.

Each response is a sum of a few physical sections: damped resonances (a frequency, a Q and
an envelope that may swell before it decays, as a resonance driven by another one does)
and slow exponential settling terms. Their parameters, never the samples one by one, are
fitted by least squares to every required trait and to the shape rules below, with a
penalty on the curvature of the smoothed log-magnitude over log-frequency. Several seeded
starting designs are tried per table and the best is finished. The fixed samples are
pinned; values are rounded to six decimals at the end and measured again. Deterministic.

Run with Debian's Python (numpy and scipy; matplotlib for --plot); about six minutes:
    /usr/bin/python3 tools/design_impulses.py [--plot DIR]
    /usr/bin/python3 tools/design_impulses.py --measure [--plot DIR]
The second only measures (and draws) the tables already written. The exit status is 1 if
any trait or shape rule fails.
"""

import argparse
import math
import re
import sys
import time
from fractions import Fraction
from pathlib import Path

import numpy as np
from scipy.optimize import least_squares

FS = 44100.0
LENGTH = 512
PEAK = 0.966
TAIL_START = 480  # the end level and steady level are taken over elements 480..511
SEED = 20250611

# Measurement definitions; tests/dsp/ImpulseResponsesTest.cpp uses the same ones.
#   gain(f)  = 20 log10 |sum_k h[k] exp(-j 2 pi f k / 44100)|, k = 0..511, in dB re 1.
#   octave average at fc = mean of gain(f) over OCTAVE_POINTS frequencies
#              f_i = lo * (hi / lo)^(i / (OCTAVE_POINTS - 1)), lo = fc / sqrt 2,
#              hi = min(fc * sqrt 2, 22050): the octave is cut at the Nyquist frequency.
#   maximum  = the largest gain(f) over MAX_POINTS frequencies spaced the same way
#              from 20 Hz to 20 kHz, and the frequency where it occurs (first if tied).
#   end level = 20 log10(rms(h[480..511]) / 0.966); steady level = mean(h[480..511]).
OCTAVE_POINTS = 64
MAX_POINTS = 2001
MAX_LOW_HZ = 20.0
MAX_HIGH_HZ = 20000.0

# Shape rules, measured the same way by the test:
#   grid      f_j = 200 * 2^((j - 16) / 96) Hz for j = 0, 1, ... while f_j <= 22050
#   P_j       = |sum_k h[k] exp(-j 2 pi f_j k / 44100)|^2
#   S_b(j)    = 10 log10 of the mean of P_i over the grid points i with |i - j| <= 96 b / 2:
#               the power average over b octaves around f_j (cut at 22050 Hz); b = 1/3
#               takes 16 points each side, b = 1/12 takes 4
#   smooth    = max |S_1/3(j + 16) - S_1/3(j)| over 200 Hz <= f_j, f_(j+16) <= 20 kHz
#               (two frequencies a sixth of an octave apart); at most SMOOTH_LIMIT_DB
#   narrow    = max |S_1/12(j) - S_1/3(j)| over 1 kHz <= f_j <= 16 kHz; at most NARROW_LIMIT_DB
#   shifted   = max |octave average at fc * 2^(+-1/6) - target| over the table's octave
#               figures: each band moved a sixth of an octave down and up; at most SHIFT_LIMIT_DB
#   free peak = the largest |h[k]| over the samples whose value is not fixed (all but elements
#               0..3, the peak and element 511); below FREE_LIMIT, clear of the optimiser's
#               sample limit SAMPLE_LIMIT
SHAPE_STEPS = 96  # grid points per octave
SHAPE_LOW_HZ = 200.0
SHAPE_HIGH_HZ = 20000.0
NARROW_LOW_HZ = 1000.0
NARROW_HIGH_HZ = 16000.0
SMOOTH_LIMIT_DB = 7.0
NARROW_LIMIT_DB = 6.0
SHIFT_LIMIT_DB = 3.0
FREE_LIMIT = 0.85
SAMPLE_LIMIT = 0.9


def log_grid(lo, hi, count):
    return lo * (hi / lo) ** (np.arange(count) / (count - 1))


def octave_grid(fc):
    return log_grid(fc / math.sqrt(2.0), min(fc * math.sqrt(2.0), FS / 2.0), OCTAVE_POINTS)


MAX_GRID = log_grid(MAX_LOW_HZ, MAX_HIGH_HZ, MAX_POINTS)
SHIFTS = (2.0 ** (-1.0 / 6.0), 2.0 ** (1.0 / 6.0))


# Required traits. 'sum_tol' is absolute; where it is None the tolerance is 2 % of the sum.
# 'low' and 'high' are the numbers of resonant sections the design starts with below and
# above 10 kHz; 'settle' the number of exponential settling terms; 'crest' weighs a
# preference for energy spread over many samples rather than a few large ones (the cabinets
# have it; the two whose octave around 16 kHz is loud need it to keep their samples moderate).
TABLES = [
    dict(name="pre_1", symbol="kPre1Response", shown="Vorgal",
         head=[0.757827, 0.966, 0.089447, -0.215275], peak=1, last=0.006947,
         energy=5.158, share64=94.9, share256=99.3, end_db=-40.0, steady=None,
         total=0.0118, sum_tol=0.005,
         octaves=[(31.5, -19.9), (125.0, -11.3)], maximum=(4300.0, 20.7),
         low=5, high=1, settle=2, crest=0.0),
    dict(name="pre_2", symbol="kPre2Response", shown="Tessik",
         head=[0.966, 0.13793, 0.220303, -0.00464], peak=0, last=0.004934,
         energy=2.599, share64=99.1, share256=99.8, end_db=-47.0, steady=None,
         total=-0.0051, sum_tol=0.005,
         octaves=[(31.5, -20.4), (125.0, -10.7)], maximum=(4600.0, 15.4),
         low=5, high=1, settle=2, crest=0.0),
    dict(name="cab1", symbol="kCab1Response", shown="Vorgal Cab",
         head=[0.966, -0.660363, 0.506173, -0.215057], peak=0, last=-0.174896,
         energy=11.126, share64=20.6, share256=61.4, end_db=-15.0, steady=-0.176,
         total=11.28, sum_tol=None,
         octaves=[(4000.0, -6.0)], maximum=(64.0, 34.3),
         low=6, high=2, settle=2, crest=0.7),
    dict(name="cab2", symbol="kCab2Response", shown="Tessik Cab",
         head=[0.690275, -0.23037, -0.484498, 0.966], peak=3, last=-0.055447,
         energy=9.796, share64=77.8, share256=94.5, end_db=-24.5, steady=-0.058,
         total=13.11, sum_tol=None,
         octaves=[(4000.0, -10.3), (16000.0, 11.6)], maximum=(60.0, 28.5),
         low=5, high=4, settle=2, crest=0.7),
    dict(name="cab3", symbol="kCab3Response", shown="Omblin Cab",
         head=[0.930495, 0.109522, -0.917789, 0.966], peak=3, last=0.002081,
         energy=7.719, share64=90.5, share256=96.3, end_db=-52.0, steady=None,
         total=2.66, sum_tol=None,
         octaves=[(4000.0, -5.8), (16000.0, 11.4)], maximum=(72.0, 23.7),
         low=5, high=4, settle=2, crest=0.7),
]

ENERGY_TOL = 0.01  # relative
SHARE_TOL = 1.0  # percentage points
END_TOL_DB = 1.0
STEADY_TOL = 0.01
GAIN_TOL_DB = 1.5
MAX_FREQ_TOL = 0.10  # relative

N = np.arange(LENGTH)
LN10 = math.log(10.0)


def sum_tolerance(t):
    return t["sum_tol"] if t["sum_tol"] is not None else 0.02 * abs(t["total"])


def fixed_mask(t):
    fixed = np.zeros(LENGTH, bool)
    fixed[:len(t["head"])] = True
    fixed[t["peak"]] = True
    fixed[-1] = True
    return fixed


class Spectrum:
    """|H(f)|^2 at fixed frequencies, and its derivatives along given directions of h."""

    def __init__(self, freqs):
        w = 2.0 * np.pi * np.asarray(freqs, dtype=float)[:, None] * N[None, :] / FS
        self.count = w.shape[0]
        self.basis = np.vstack([np.cos(w), np.sin(w)])

    def power(self, h, directions=None):
        ab = self.basis @ h
        a, b = ab[:self.count], ab[self.count:]
        p = a * a + b * b
        if directions is None:
            return p, None
        d = self.basis @ directions
        return p, 2.0 * (a[:, None] * d[:self.count] + b[:, None] * d[self.count:])


def to_db(p, dp=None, floor=0.0):
    """Power in dB. The optimiser adds a floor far below every target, so a deep notch on a
    grid point does not make the search stiff."""
    g = 10.0 * np.log10(p + floor)
    return g, (None if dp is None else (10.0 / LN10) * dp / (p + floor)[:, None])


def gains_db(h, freqs):
    return to_db(Spectrum(freqs).power(h)[0])[0]


def octave_average(h, fc):
    return float(gains_db(h, octave_grid(fc)).mean())


# ---------------------------------------------------------------------------
# Shape rules on a grid of `steps` points per octave (the rules use SHAPE_STEPS; the
# optimiser also runs them on a coarser grid while it searches).

class ShapeGrid:
    def __init__(self, steps):
        self.steps = steps
        below = steps // 6  # the grid starts a sixth of an octave below 200 Hz
        count = int(math.floor(steps * math.log2(FS / 2.0 / SHAPE_LOW_HZ))) + below + 1
        self.freqs = SHAPE_LOW_HZ * 2.0 ** ((np.arange(count) - below) / steps)
        self.freqs = self.freqs[self.freqs <= FS / 2.0]
        self.third, self.twelfth, self.sixth = steps // 6, steps // 24, steps // 6
        f = self.freqs
        self.pairs = np.nonzero((f >= SHAPE_LOW_HZ) & (np.roll(f, -self.sixth) <= SHAPE_HIGH_HZ)
                                & (np.arange(len(f)) + self.sixth < len(f)))[0]
        self.narrow = np.nonzero((f >= NARROW_LOW_HZ) & (f <= NARROW_HIGH_HZ))[0]
        # The design also keeps the mid range below 1 kHz free of narrow features.
        self.narrow_design = np.nonzero((f >= SHAPE_LOW_HZ) & (f <= NARROW_HIGH_HZ))[0]
        self.spectrum = Spectrum(f)

    def smoothed(self, values, half):
        """Means over the points within `half` of each point, along the first axis."""
        count = values.shape[0]
        sums = np.concatenate([np.zeros((1,) + values.shape[1:]), np.cumsum(values, axis=0)])
        i = np.arange(count)
        lo, hi = np.maximum(i - half, 0), np.minimum(i + half, count - 1)
        return (sums[hi + 1] - sums[lo]) / (hi - lo + 1).reshape((-1,) + (1,) * (values.ndim - 1))


FINE = ShapeGrid(SHAPE_STEPS)


def shape_figures(h, t):
    """The four shape figures, each with where it occurs."""
    h = np.asarray(h, dtype=float)
    g = FINE
    p = g.spectrum.power(h)[0]
    third = to_db(g.smoothed(p, g.third))[0]
    twelfth = to_db(g.smoothed(p, g.twelfth))[0]
    steps = np.abs(third[g.pairs + g.sixth] - third[g.pairs])
    k = int(np.argmax(steps))
    gaps = np.abs(twelfth[g.narrow] - third[g.narrow])
    n = int(np.argmax(gaps))
    shifted = [(abs(octave_average(h, fc * s) - target), fc * s, fc)
               for fc, target in t["octaves"] for s in SHIFTS]
    worst = max(shifted)
    free = np.abs(h) * ~fixed_mask(t)
    m = int(np.argmax(free))
    return dict(smooth=(float(steps[k]), float(g.freqs[g.pairs[k]])),
                narrow=(float(gaps[n]), float(g.freqs[g.narrow[n]])),
                shifted=worst,
                free=(float(free[m]), m))


def shape_rows(h, t):
    f = shape_figures(h, t)
    smooth, at = f["smooth"]
    narrow, nat = f["narrow"]
    shift, moved, fc = f["shifted"]
    free, k = f["free"]
    return [
        ("smooth", f"<= {SMOOTH_LIMIT_DB:g} dB", "1/3 oct, 1/6 oct apart",
         f"{smooth:.2f} dB at {at:.0f} Hz", smooth <= SMOOTH_LIMIT_DB),
        ("narrow features", f"<= {NARROW_LIMIT_DB:g} dB", "1/12 vs 1/3 oct",
         f"{narrow:.2f} dB at {nat:.0f} Hz", narrow <= NARROW_LIMIT_DB),
        ("band moved 1/6 oct", f"<= {SHIFT_LIMIT_DB:g} dB", "from the octave figure",
         f"{shift:.2f} dB ({fc:g} Hz band at {moved:.0f} Hz)", shift <= SHIFT_LIMIT_DB),
        ("free samples", f"< {FREE_LIMIT:g}", f"limit {SAMPLE_LIMIT:g} not reached",
         f"{free:.6f} at element {k}", free < FREE_LIMIT),
    ]


# ---------------------------------------------------------------------------
# Measurement of the traits as defined above.

def measure(h):
    h = np.asarray(h, dtype=float)
    energy = float(h @ h)
    tail = h[TAIL_START:]
    g = gains_db(h, MAX_GRID)
    k = int(np.argmax(g))
    return dict(
        energy=energy,
        share64=100.0 * float(h[:64] @ h[:64]) / energy,
        share256=100.0 * float(h[:256] @ h[:256]) / energy,
        end_db=20.0 * math.log10(math.sqrt(float(tail @ tail) / len(tail)) / PEAK),
        steady=float(tail.mean()),
        total=float(h.sum()),
        max_db=float(g[k]), max_hz=float(MAX_GRID[k]),
    )


def check(h, t):
    """Rows of (trait, target, tolerance, achieved, passed)."""
    m = measure(h)
    rows = []
    head_ok = all(h[i] == np.float32(v) for i, v in enumerate(t["head"]))
    rows.append(("elements 0-3", " ".join(fmt(v) for v in t["head"]), "exact",
                 " ".join(fmt(v) for v in h[:4]), head_ok))
    others = np.delete(np.abs(h), t["peak"])
    rows.append((f"peak at element {t['peak']}", "+0.966", "exact, all others smaller",
                 f"{fmt(h[t['peak']])}, next {np.max(others):.6f}",
                 h[t["peak"]] == np.float32(PEAK) and np.max(others) < np.float32(PEAK)))
    rows.append(("element 511", fmt(t["last"]), "exact", fmt(h[-1]), h[-1] == np.float32(t["last"])))
    decimal_ok = all(np.float32(round(float(v), 6)) == v for v in h)
    rows.append(("six-place decimals", "all", "exact", "all" if decimal_ok else "no", decimal_ok))
    rows.append(("energy", f"{t['energy']:.3f}", "1 %", f"{m['energy']:.4f}",
                 abs(m["energy"] / t["energy"] - 1.0) <= ENERGY_TOL))
    for key, label in (("share64", "share 0-63"), ("share256", "share 0-255")):
        rows.append((label, f"{t[key]:.1f} %", "1 pt", f"{m[key]:.2f} %", abs(m[key] - t[key]) <= SHARE_TOL))
    rows.append(("end level", f"{t['end_db']:.1f} dB", "1 dB", f"{m['end_db']:.2f} dB",
                 abs(m["end_db"] - t["end_db"]) <= END_TOL_DB))
    if t["steady"] is not None:
        rows.append(("steady level", f"{t['steady']:.3f}", "0.01", f"{m['steady']:.4f}",
                     abs(m["steady"] - t["steady"]) <= STEADY_TOL))
    tol = sum_tolerance(t)
    rows.append(("sum", f"{t['total']:g}", f"{tol:.4g}" if t["sum_tol"] is not None else "2 %",
                 f"{m['total']:.5f}", abs(m["total"] - t["total"]) <= tol))
    for fc, target in t["octaves"]:
        got = octave_average(h, fc)
        rows.append((f"octave at {fc:g} Hz", f"{target:+.1f} dB", "1.5 dB", f"{got:+.2f} dB",
                     abs(got - target) <= GAIN_TOL_DB))
    fq, level = t["maximum"]
    rows.append(("maximum level", f"{level:+.1f} dB", "1.5 dB", f"{m['max_db']:+.2f} dB",
                 abs(m["max_db"] - level) <= GAIN_TOL_DB))
    rows.append(("maximum frequency", f"{fq:g} Hz", "10 %", f"{m['max_hz']:.1f} Hz",
                 abs(m["max_hz"] / fq - 1.0) <= MAX_FREQ_TOL))
    return rows


def fmt(v):
    text = f"{float(v):.6f}".rstrip("0")
    if text.endswith("."):
        text += "0"
    return "0.0" if text == "-0.0" else text


# ---------------------------------------------------------------------------
# The model: resonant sections and settling terms.
#   resonance  f (Hz), Q, and x, y, u, v: with tau = Q * 44100 / (pi f) samples and r = n / tau,
#              ((x + u r) cos(2 pi f n / 44100) - (y + v r) sin(2 pi f n / 44100)) exp(-r);
#              u and v let it swell before it decays, as a resonance driven by another does
#   settling   tau (samples) and a: a exp(-n / tau)

RESONANCE = 6
SETTLING = 2
Q_RANGE = (0.3, 40.0)
Q_CENTRE = 2.0  # each Q is drawn gently towards this: no narrow ringing
Q_WEIGHT = 0.3
AMPLITUDE = 8.0


def model(p, t, directions=False):
    h = np.zeros(LENGTH)
    jac = np.zeros((LENGTH, len(p))) if directions else None
    count = t["low"] + t["high"]
    for k in range(count):
        o = RESONANCE * k
        f, q = math.exp(p[o]), math.exp(p[o + 1])
        x, y, u, v = p[o + 2:o + RESONANCE]
        w = 2.0 * np.pi * f / FS
        tau = q * FS / (np.pi * f)
        r = N / tau
        e, c, s = np.exp(-r), np.cos(w * N), np.sin(w * N)
        a, b = x + u * r, y + v * r
        m = e * (a * c - b * s)
        h += m
        if directions:
            dtau = (m - e * (u * c - v * s)) * N / tau ** 2
            jac[:, o] = e * (-a * s - b * c) * N * 2.0 * np.pi * f / FS - dtau * tau
            jac[:, o + 1] = dtau * tau
            jac[:, o + 2], jac[:, o + 3] = e * c, -e * s
            jac[:, o + 4], jac[:, o + 5] = e * c * r, -e * s * r
    for k in range(t["settle"]):
        o = RESONANCE * count + SETTLING * k
        tau, a = math.exp(p[o]), p[o + 1]
        e = np.exp(-N / tau)
        h += a * e
        if directions:
            jac[:, o], jac[:, o + 1] = a * e * N / tau, e
    return h, jac


def bounds(t):
    lo, hi = [], []
    for _ in range(t["low"] + t["high"]):
        lo += [math.log(20.0), math.log(Q_RANGE[0])] + [-AMPLITUDE] * 4
        hi += [math.log(FS / 2.0), math.log(Q_RANGE[1])] + [AMPLITUDE] * 4
    for _ in range(t["settle"]):
        lo += [0.0, -AMPLITUDE]
        hi += [math.log(20000.0), AMPLITUDE]
    return np.array(lo), np.array(hi)


def start(t, rng):
    """A seeded starting design: the first section rings at the quoted maximum, loud enough to
    come near its level; the other low ones spread up to 8 kHz and the high ones over
    11..20 kHz start silent, with jittered frequencies and Qs."""
    low, high = t["low"], t["high"]
    freqs = np.exp(np.linspace(math.log(50.0), math.log(8000.0), low) + rng.normal(0.0, 0.3, low))
    freqs = np.concatenate([freqs, np.exp(np.linspace(math.log(11000.0), math.log(20000.0), high)
                                          + rng.normal(0.0, 0.05, high))])
    qs = np.exp(rng.uniform(math.log(0.7), math.log(6.0), low + high))
    fq, level = t["maximum"]
    freqs[0], qs[0] = fq, 4.0
    p = []
    for f, q in zip(freqs, qs):
        p += [math.log(min(f, 20000.0)), math.log(q), 0.0, 0.0, 0.0, 0.0]
    # A resonance of amplitude x and decay tau peaks near x tau / 2: start at half the level.
    p[2] = 10.0 ** (level / 20.0) / (4.0 * FS / (math.pi * fq))
    for _ in range(t["settle"]):
        p += [rng.uniform(math.log(5.0), math.log(3000.0)), 0.0]
    return np.array(p)


# ---------------------------------------------------------------------------
# Residuals, each in units of its tolerance or of a decibel. Traits aim at their targets and
# are held well inside their tolerances by hinges; the shape rules act as hinges a margin
# inside their limits; the octave figures and the maximum weigh less than the shape, so a
# smooth shape wins inside their tolerance.

TRAIT_MARGIN = 0.7  # of a tolerance
TRAIT_WEIGHT = 4.0
GAIN_WEIGHT = 0.5  # octave figures and the maximum level
GAIN_MARGIN_DB = 1.0  # inside the 1.5 dB tolerance
HINGE_WEIGHT = 2.0
HINGE_SOFTNESS = 0.1  # in the unit of each hinge
SMOOTH_MARGIN_DB = 5.5
NARROW_MARGIN_DB = 2.0  # kept from 200 Hz up, not only from 1 kHz
SHIFT_MARGIN_DB = 2.0
CURVATURE_WEIGHT = 0.3  # per dB of second difference of S_1/3 in twelfth-octave steps
SPIKE_DB = 4.0  # how far the raw magnitude may rise above S_1/3; the comb of an undecayed end stays below
RIDGE = 0.2  # prefers small sections to large ones that cancel
POWER_FLOOR = 1e-6  # -60 dB, far below every target: a notch on a grid point does not stiffen the search
SEAM_TOL = 0.002  # the model itself reaches the pinned last sample


class Rows:
    """Residual rows and, when asked for, their derivatives along the parameters."""

    def __init__(self, want_jac):
        self.want_jac = want_jac
        self.values, self.derivatives = [], []

    def add(self, value, derivative):
        self.values.append(np.atleast_1d(np.asarray(value, dtype=float)))
        if self.want_jac:
            self.derivatives.append(np.atleast_2d(derivative))

    def hinge(self, value, derivative, limit, weight, both_ways=True):
        """weight * max(|value| - limit, 0) (or of value alone), softened so that the search
        does not stall on the kink."""
        value = np.atleast_1d(value)
        sign = np.sign(value) if both_ways else np.ones_like(value)
        over = (value * sign - limit) / HINGE_SOFTNESS
        slope = 0.5 * (1.0 + np.tanh(0.5 * over))
        self.add(weight * HINGE_SOFTNESS * np.logaddexp(0.0, over),
                 None if not self.want_jac else weight * (slope * sign)[:, None] * np.atleast_2d(derivative))

    def trait(self, value, derivative):
        """A trait in units of its tolerance: aimed at 0, held well inside 1."""
        self.add(value, derivative)
        self.hinge(value, derivative, TRAIT_MARGIN, TRAIT_WEIGHT)

    def gain(self, value, derivative):
        """A level in dB off its target: aimed at 0 lightly, held inside its tolerance."""
        self.add(GAIN_WEIGHT * value / GAIN_TOL_DB, None if not self.want_jac else GAIN_WEIGHT * derivative / GAIN_TOL_DB)
        self.hinge(value, derivative, GAIN_MARGIN_DB, TRAIT_WEIGHT)


class Residuals:
    def __init__(self, t, grid):
        self.t, self.grid = t, grid
        self.octaves = [(Spectrum(octave_grid(fc)), target) for fc, target in t["octaves"]]
        self.shifted = [(Spectrum(octave_grid(fc * s)), target) for fc, target in t["octaves"] for s in SHIFTS]
        fq = t["maximum"][0]
        self.peak = Spectrum([fq, fq * 1.02, fq / 1.02])
        coarse = log_grid(MAX_LOW_HZ, MAX_HIGH_HZ, 241)
        self.elsewhere = Spectrum(coarse[np.abs(coarse / fq - 1.0) > 0.09])
        self.sum_tol = sum_tolerance(t)
        self.tail_floor = (PEAK * 10.0 ** (t["end_db"] / 20.0)) ** 2 * 1e-3  # 30 dB below the end level
        self.free = ~fixed_mask(t)
        self.curve = np.arange(grid.pairs[0], grid.pairs[-1] + grid.sixth + 1, grid.steps // 12)
        self.spike = np.arange(grid.pairs[0], len(grid.freqs))
        count = t["low"] + t["high"]
        self.amplitudes = np.array([RESONANCE * k + i for k in range(count) for i in range(2, RESONANCE)])
        self.qs = np.array([RESONANCE * k + 1 for k in range(count)])

    def pin(self, h, jac):
        t = self.t
        h = h.copy()
        h[:4] = t["head"]
        h[t["peak"]] = PEAK
        h[-1] = t["last"]
        if jac is not None:
            jac = jac.copy()
            jac[~self.free] = 0.0
        return h, jac

    def __call__(self, p, want_jac):
        t, grid = self.t, self.grid
        raw, draw = model(p, t, want_jac)
        h, dh = self.pin(raw, draw)
        rows = Rows(want_jac)
        j = want_jac  # the expressions after "j and" are only worked out when derivatives are wanted

        def spectrum(s):
            power, dpower = s.power(h, dh)
            return to_db(power, dpower, POWER_FLOOR)

        # Traits in time.
        energy = h @ h
        de = 2.0 * h @ dh if j else None
        rows.trait((energy / t["energy"] - 1.0) / ENERGY_TOL, j and de / t["energy"] / ENERGY_TOL)
        for count, key in ((64, "share64"), (256, "share256")):
            part = h[:count] @ h[:count]
            rows.trait((100.0 * part / energy - t[key]) / SHARE_TOL,
                       j and 100.0 * (2.0 * h[:count] @ dh[:count] * energy - part * de) / energy ** 2 / SHARE_TOL)
        tail = h[TAIL_START:]
        power = tail @ tail / len(tail) + self.tail_floor
        rows.trait((10.0 * math.log10(power) - 20.0 * math.log10(PEAK) - t["end_db"]) / END_TOL_DB,
                   j and (10.0 / LN10) * 2.0 * tail @ dh[TAIL_START:] / len(tail) / power / END_TOL_DB)
        rows.trait((h.sum() - t["total"]) / self.sum_tol, j and dh.sum(axis=0) / self.sum_tol)
        if t["steady"] is not None:
            rows.trait((tail.mean() - t["steady"]) / STEADY_TOL, j and dh[TAIL_START:].mean(axis=0) / STEADY_TOL)

        # Traits in frequency. The maximum: its level at the quoted frequency, a symmetric-slope
        # row that puts the top there, and hinges keeping the rest of the band below it.
        for s, target in self.octaves:
            g, dg = spectrum(s)
            rows.gain(g.mean() - target, j and dg.mean(axis=0))
        g, dg = spectrum(self.peak)
        rows.gain(g[0] - t["maximum"][1], j and dg[0])
        rows.add((g[1] - g[2]) / 0.3, j and (dg[1] - dg[2]) / 0.3)
        other, dother = spectrum(self.elsewhere)
        rows.hinge(other - g[0], j and dother - dg[0][None, :], 0.0, 3.0, both_ways=False)

        # Shape rules, on the grid.
        power, dpower = grid.spectrum.power(h, dh)
        third, dthird = to_db(grid.smoothed(power, grid.third), j and grid.smoothed(dpower, grid.third), POWER_FLOOR)
        twelfth, dtwelfth = to_db(grid.smoothed(power, grid.twelfth), j and grid.smoothed(dpower, grid.twelfth),
                                  POWER_FLOOR)
        i = grid.pairs
        rows.hinge(third[i + grid.sixth] - third[i], j and dthird[i + grid.sixth] - dthird[i],
                   SMOOTH_MARGIN_DB, HINGE_WEIGHT)
        i = grid.narrow_design
        rows.hinge(twelfth[i] - third[i], j and dtwelfth[i] - dthird[i], NARROW_MARGIN_DB, HINGE_WEIGHT)
        for s, target in self.shifted:
            g, dg = spectrum(s)
            rows.hinge(g.mean() - target, j and dg.mean(axis=0), SHIFT_MARGIN_DB, HINGE_WEIGHT)
        i = self.spike
        raw_db, draw_db = to_db(power[i], j and dpower[i], POWER_FLOOR)
        rows.hinge(raw_db - third[i], j and draw_db - dthird[i], SPIKE_DB, 1.0, both_ways=False)
        k = self.curve
        rows.add(CURVATURE_WEIGHT * (third[k[2:]] - 2.0 * third[k[1:-1]] + third[k[:-2]]),
                 j and CURVATURE_WEIGHT * (dthird[k[2:]] - 2.0 * dthird[k[1:-1]] + dthird[k[:-2]]))

        # Samples: spread rather than peaky, and kept clear of the 0.966 peak.
        z = h / SAMPLE_LIMIT
        rows.add(t["crest"] * np.where(self.free, z ** 4, 0.0),
                 j and t["crest"] * np.where(self.free[:, None], (4.0 * z ** 3 / SAMPLE_LIMIT)[:, None] * dh, 0.0))
        rows.hinge(np.where(self.free, h, 0.0), dh, SAMPLE_LIMIT, 100.0)

        # The model's own last sample meets the pinned one, so the tail has no seam.
        rows.add((raw[-1] - t["last"]) / SEAM_TOL, j and draw[-1] / SEAM_TOL)

        # Parameters: no large sections that cancel, no narrow ringing.
        unit = np.eye(len(p))
        rows.add(RIDGE * p[self.amplitudes], RIDGE * unit[self.amplitudes])
        rows.add(Q_WEIGHT * (p[self.qs] - math.log(Q_CENTRE)), Q_WEIGHT * unit[self.qs])

        values = np.concatenate(rows.values)
        return (values, np.vstack(rows.derivatives)) if want_jac else values


def fit(t, p0, grid, evaluations):
    res = Residuals(t, grid)
    return least_squares(lambda p: res(p, False), p0, jac=lambda p: res(p, True)[1], bounds=bounds(t),
                         x_scale="jac", max_nfev=evaluations, xtol=1e-12, ftol=1e-12)


SEARCH = ShapeGrid(48)  # the rules on a coarser grid, for speed while searching


def design(t, rng, starts):
    """Seeded starts tried briefly on the coarse grid; the two best searched on, and the best
    of those finished on the rules' grid."""
    tried = sorted((fit(t, start(t, rng), SEARCH, 150) for _ in range(starts)), key=lambda f: f.cost)
    best = min((fit(t, f.x, SEARCH, 300) for f in tried[:2]), key=lambda f: f.cost)
    final = fit(t, best.x, FINE, 400)
    lo, hi = bounds(t)
    at_bound = int(np.sum((final.x <= lo) | (final.x >= hi)))
    h = Residuals(t, FINE).pin(model(final.x, t)[0], None)[0]
    return h, final.x, at_bound


def describe(p, t):
    """One line per section of a fitted design."""
    lines = []
    for k in range(t["low"] + t["high"]):
        f, q = np.exp(p[RESONANCE * k:RESONANCE * k + 2])
        x, y, u, v = p[RESONANCE * k + 2:RESONANCE * k + RESONANCE]
        r = np.arange(0.0, 40.0, 0.01)
        envelope = np.hypot(x + u * r, y + v * r) * np.exp(-r)
        top = int(np.argmax(envelope))
        tau = q * FS / (np.pi * f)
        lines.append(f"resonance {f:8.1f} Hz  Q {q:5.2f}  decay {tau:7.1f} samples  "
                     f"envelope top {envelope[top]:.3f} at element {r[top] * tau:.0f}")
    for k in range(t["settle"]):
        tau, a = p[RESONANCE * (t["low"] + t["high"]) + SETTLING * k:][:SETTLING]
        tau = math.exp(tau)
        lines.append(f"settling  {a:+.4f} exp(-n / {tau:.1f})")
    return lines


# ---------------------------------------------------------------------------
# Six-place decimals held as the nearest float.

def nearest_float(text):
    """The float32 nearest the decimal, checked exactly (no double-rounding slip)."""
    exact = Fraction(text)
    f = np.float32(float(text))
    for other in (np.nextafter(f, np.float32(np.inf)), np.nextafter(f, np.float32(-np.inf))):
        if abs(Fraction(float(other)) - exact) < abs(Fraction(float(f)) - exact):
            return None
    return f


def quantise(h):
    out = np.zeros(LENGTH, dtype=np.float32)
    texts = []
    for k, v in enumerate(h):
        value = round(float(v), 6)
        while True:
            text = fmt(value)
            f = nearest_float(text)
            if f is not None:
                break
            value += 1e-6  # a decimal on a float midpoint: step off it (no current value is)
        out[k] = f
        texts.append(text)
    return out, texts


# ---------------------------------------------------------------------------

def write_source(path, results):
    lines = [
        "// Generated by tools/design_impulses.py; do not edit by hand.",
        "// Impulse responses at 44100 Hz, 512 samples each: element k is the response",
        "// k samples after the impulse.",
        "",
        '#include "ImpulseResponses.h"',
        "",
    ]
    for t, texts in results:
        lines.append(f'// "{t["shown"]}"')
        lines.append(f"const float {t['symbol']}[kImpulseLength] = {{")
        for i in range(0, LENGTH, 8):
            lines.append("    " + " ".join(f"{x}f," for x in texts[i:i + 8]))
        lines.append("};")
        lines.append("")
    Path(path).write_text("\n".join(lines))


def read_source(path):
    """The tables of a file written by write_source, by symbol."""
    text = Path(path).read_text()
    tables = {}
    for m in re.finditer(r"const float (\w+)\[kImpulseLength\] = \{(.*?)\};", text, re.S):
        values = [v.strip().rstrip("f") for v in m.group(2).split(",") if v.strip()]
        tables[m.group(1)] = np.array([np.float32(v) for v in values], dtype=np.float32)
    return tables


def plot(path, h, t):
    """Waveform, and magnitude over log frequency with the bands of the traits marked."""
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    h = np.asarray(h, dtype=float)
    fig, (wave, mag) = plt.subplots(2, 1, figsize=(11, 8.5))
    wave.plot(N, h, lw=0.8, color="C0")
    wave.axhline(0.0, color="0.6", lw=0.5)
    wave.set_xlim(0, LENGTH - 1)
    wave.set_xlabel("element")
    wave.set_title(f"{t['name']} (\"{t['shown']}\"): waveform")
    wave.grid(alpha=0.3)

    freqs = log_grid(20.0, FS / 2.0, 4000)
    raw = gains_db(h, freqs)
    p = FINE.spectrum.power(h)[0]
    mag.semilogx(freqs, raw, lw=0.5, color="0.55", label="magnitude")
    mag.semilogx(FINE.freqs, to_db(FINE.smoothed(p, FINE.third))[0], lw=1.6, color="C0", label="1/3 octave")
    mag.semilogx(FINE.freqs, to_db(FINE.smoothed(p, FINE.twelfth))[0], lw=0.9, color="C1", label="1/12 octave")
    for fc, target in t["octaves"]:
        lo, hi = fc / math.sqrt(2.0), min(fc * math.sqrt(2.0), FS / 2.0)
        mag.axvspan(lo, hi, color="C2", alpha=0.12)
        mag.hlines(target, lo, hi, color="C2", lw=2.0)
        mag.hlines([target - GAIN_TOL_DB, target + GAIN_TOL_DB], lo, hi, color="C2", lw=0.7, ls="--")
        mag.text(fc, target + 2.0, f"{target:+.1f} dB", color="C2", ha="center", fontsize=8)
    fq, level = t["maximum"]
    mag.axvspan(fq * (1.0 - MAX_FREQ_TOL), fq * (1.0 + MAX_FREQ_TOL), color="C3", alpha=0.12)
    mag.plot([fq], [level], "x", color="C3", ms=9, label=f"maximum {level:+.1f} dB")
    mag.axvspan(20.0, SHAPE_LOW_HZ, color="0.9", alpha=0.5)
    mag.set_xlim(20.0, FS / 2.0)
    top = max(raw.max(), level) + 5.0
    mag.set_ylim(max(raw.min(), top - 75.0) - 3.0, top)
    mag.set_xlabel("Hz")
    mag.set_ylabel("dB")
    mag.set_title("magnitude (octave bands green, maximum red; shape rules apply from 200 Hz)")
    mag.grid(alpha=0.3, which="both")
    mag.legend(loc="lower center", fontsize=8)
    fig.tight_layout()
    fig.savefig(path, dpi=80)
    plt.close(fig)


def report(t, values, extra=""):
    print(f"{t['name']} (\"{t['shown']}\"){extra}")
    print(f"  {'trait':<20} {'target':<36} {'tolerance':<26} {'achieved':<40} result")
    failed = 0
    for name, target, tol, got, ok in check(values, t) + shape_rows(values, t):
        failed += not ok
        print(f"  {name:<20} {target:<36} {tol:<26} {got:<40} {'PASS' if ok else 'FAIL'}")
    print()
    return failed


def main():
    root = Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", default=str(root / "dsp" / "ImpulseResponses.cpp"))
    parser.add_argument("--starts", type=int, default=8, help="seeded starting designs per table")
    parser.add_argument("--measure", action="store_true", help="only measure the tables in --output")
    parser.add_argument("--plot", metavar="DIR", help="also draw each table into DIR/<name>.png")
    parser.add_argument("--only", metavar="NAME", help="design one table, write nothing")
    args = parser.parse_args()

    failed, results = 0, []
    written = read_source(args.output) if args.measure else None
    for index, t in enumerate(TABLES):
        if args.only and t["name"] != args.only:
            continue
        if written is not None:
            values = written[t["symbol"]].astype(np.float64)
            extra = ""
        else:
            # One stream per table, so each design is independent of the others.
            began = time.time()
            h, params, at_bound = design(t, np.random.default_rng([SEED, index]), args.starts)
            stored, texts = quantise(h)
            values = stored.astype(np.float64)
            results.append((t, texts))
            extra = f": {time.time() - began:.0f} s, model parameters at a bound: {at_bound}"
            extra += "".join("\n  " + line for line in describe(params, t))
            failed += at_bound > 0
        failed += report(t, values, extra)
        if args.plot:
            Path(args.plot).mkdir(parents=True, exist_ok=True)
            plot(Path(args.plot) / f"{t['name']}.png", values, t)
    if written is None and not args.only:
        write_source(args.output, results)
        shown = Path(args.output).resolve()
        shown = shown.relative_to(root) if shown.is_relative_to(root) else shown
        print(f"wrote {shown}")
    print("all traits and shape rules pass" if not failed else f"{failed} trait(s) or rule(s) FAIL")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
