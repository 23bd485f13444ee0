#!/usr/bin/python3
"""Designs the five built-in impulse responses and writes dsp/ImpulseResponses.cpp.

Each response is first fitted as a small physical model (a sum of damped modes and
exponential settling terms), then its early taps and a smooth correction
are refined by least squares until every required trait is met. The fixed samples
are pinned throughout; values are rounded to six decimals at the end and measured
again. Seeded and deterministic.

Run with Debian's Python (numpy and scipy): /usr/bin/python3 tools/design_impulses.py
The exit status is 1 if any trait fails.
"""

import argparse
import math
import sys
from fractions import Fraction
from pathlib import Path

import numpy as np
from scipy.interpolate import BSpline
from scipy.optimize import least_squares

FS = 44100.0
LENGTH = 512
PEAK = 0.966
TAIL_START = 480  # the end level and steady level are taken over elements 480..511
OTHER_LIMIT = 0.965  # every sample but the peak stays at or below this, clear of 0.966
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


def log_grid(lo, hi, count):
    return lo * (hi / lo) ** (np.arange(count) / (count - 1))


def octave_grid(fc):
    return log_grid(fc / math.sqrt(2.0), min(fc * math.sqrt(2.0), FS / 2.0), OCTAVE_POINTS)


MAX_GRID = log_grid(MAX_LOW_HZ, MAX_HIGH_HZ, MAX_POINTS)


# Required traits. 'sum_tol' is absolute; where it is None the tolerance is 2 % of the sum.
TABLES = [
    dict(name="pre_1", symbol="kPre1Response", shown="Vorgal", kind="preamp",
         head=[0.757827, 0.966, 0.089447, -0.215275], peak=1, last=0.006947,
         energy=5.158, share64=94.9, share256=99.3, end_db=-40.0, steady=None,
         total=0.0118, sum_tol=0.005,
         octaves=[(31.5, -19.9), (125.0, -11.3)], maximum=(4300.0, 20.7)),
    dict(name="pre_2", symbol="kPre2Response", shown="Tessik", kind="preamp",
         head=[0.966, 0.13793, 0.220303, -0.00464], peak=0, last=0.004934,
         energy=2.599, share64=99.1, share256=99.8, end_db=-47.0, steady=None,
         total=-0.0051, sum_tol=0.005,
         octaves=[(31.5, -20.4), (125.0, -10.7)], maximum=(4600.0, 15.4)),
    dict(name="cab1", symbol="kCab1Response", shown="Vorgal Cab", kind="cabinet",
         head=[0.966, -0.660363, 0.506173, -0.215057], peak=0, last=-0.174896,
         energy=11.126, share64=20.6, share256=61.4, end_db=-15.0, steady=-0.176,
         total=11.28, sum_tol=None,
         octaves=[(4000.0, -6.0)], maximum=(64.0, 34.3)),
    dict(name="cab2", symbol="kCab2Response", shown="Tessik Cab", kind="cabinet",
         head=[0.690275, -0.23037, -0.484498, 0.966], peak=3, last=-0.055447,
         energy=9.796, share64=77.8, share256=94.5, end_db=-24.5, steady=-0.058,
         total=13.11, sum_tol=None,
         octaves=[(4000.0, -10.3), (16000.0, 11.6)], maximum=(60.0, 28.5)),
    dict(name="cab3", symbol="kCab3Response", shown="Omblin Cab", kind="cabinet",
         head=[0.930495, 0.109522, -0.917789, 0.966], peak=3, last=0.002081,
         energy=7.719, share64=90.5, share256=96.3, end_db=-52.0, steady=None,
         total=2.66, sum_tol=None,
         octaves=[(4000.0, -5.8), (16000.0, 11.4)], maximum=(72.0, 23.7)),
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


def dtft_basis(freqs):
    w = 2.0 * np.pi * np.asarray(freqs, dtype=float)[:, None] * N[None, :] / FS
    return np.cos(w), np.sin(w)


def gains_db(h, basis):
    c, s = basis[0] @ h, basis[1] @ h
    return c, s, 10.0 * np.log10(c * c + s * s)


def gains_jacobian(c, s, basis):
    return (20.0 / LN10) * (c[:, None] * basis[0] + s[:, None] * basis[1]) / (c * c + s * s)[:, None]


# ---------------------------------------------------------------------------
# Measurement as defined above (also used for the final report).

def measure(h):
    h = np.asarray(h, dtype=float)
    energy = float(h @ h)
    tail = h[TAIL_START:]
    g = gains_db(h, dtft_basis(MAX_GRID))[2]
    k = int(np.argmax(g))
    return dict(
        energy=energy,
        share64=100.0 * float(h[:64] @ h[:64]) / energy,
        share256=100.0 * float(h[:256] @ h[:256]) / energy,
        end_db=20.0 * math.log10(math.sqrt(float(tail @ tail) / len(tail)) / PEAK),
        steady=float(tail.mean()),
        total=float(h.sum()),
        max_db=float(g[k]), max_hz=float(MAX_GRID[k]),
        octave=lambda fc: float(gains_db(h, dtft_basis(octave_grid(fc)))[2].mean()),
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
        got = m["octave"](fc)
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
# Residuals for the optimiser, each in units of its tolerance. The maximum is
# steered by its level at the quoted frequency, a symmetric-slope row that puts
# the top of the peak there, and hinges keeping the rest of the band below it.

END_CURVATURE = 0.0005  # second differences at the end of a tail stay within this


class Residuals:
    def __init__(self, t):
        self.t = t
        self.octaves = [(dtft_basis(octave_grid(fc)), target) for fc, target in t["octaves"]]
        fq = t["maximum"][0]
        self.peak_basis = dtft_basis([fq, fq * 1.02, fq / 1.02])
        coarse = log_grid(MAX_LOW_HZ, MAX_HIGH_HZ, 241)
        self.hinge_basis = dtft_basis(coarse[np.abs(coarse / fq - 1.0) > 0.09])
        self.sum_tol = sum_tolerance(t)
        self.rows_limit = np.arange(LENGTH) != t["peak"]
        self.rows_limit[:4] = False

    def __call__(self, h, directions=None):
        """The residuals, and with directions (512 x m) also their derivatives along them."""
        t = self.t
        jac = directions is not None
        r, j = [], []
        energy = h @ h
        r.append((energy / t["energy"] - 1.0) / ENERGY_TOL)
        j.append(2.0 * h / t["energy"] / ENERGY_TOL)
        for count, key in ((64, "share64"), (256, "share256")):
            part = h[:count] @ h[:count]
            r.append((100.0 * part / energy - t[key]) / SHARE_TOL)
            inside = (N < count).astype(float)
            j.append(100.0 * (2.0 * h * inside * energy - part * 2.0 * h) / energy ** 2 / SHARE_TOL)
        tail = h[TAIL_START:]
        power = tail @ tail / len(tail)
        r.append((10.0 * math.log10(power) - 20.0 * math.log10(PEAK) - t["end_db"]) / END_TOL_DB)
        d = np.zeros(LENGTH)
        d[TAIL_START:] = (10.0 / LN10) * 2.0 * tail / len(tail) / power / END_TOL_DB
        j.append(d)
        r.append((h.sum() - t["total"]) / self.sum_tol)
        j.append(np.ones(LENGTH) / self.sum_tol)
        if t["steady"] is not None:
            r.append((tail.mean() - t["steady"]) / STEADY_TOL)
            d = np.zeros(LENGTH)
            d[TAIL_START:] = 1.0 / len(tail) / STEADY_TOL
            j.append(d)
        for basis, target in self.octaves:
            c, s, g = gains_db(h, basis)
            r.append((g.mean() - target) / GAIN_TOL_DB)
            j.append(gains_jacobian(c, s, basis).mean(axis=0) / GAIN_TOL_DB)
        # Element 511 is pinned: the samples before it must run into it without a kink.
        for k in (LENGTH - 2, LENGTH - 1):
            r.append((h[k - 2] - 2.0 * h[k - 1] + h[k]) / END_CURVATURE)
            d = np.zeros(LENGTH)
            d[k - 2:k + 1] = np.array([1.0, -2.0, 1.0]) / END_CURVATURE
            j.append(d)
        c, s, g = gains_db(h, self.peak_basis)
        dg = gains_jacobian(c, s, self.peak_basis)
        r.append((g[0] - t["maximum"][1]) / GAIN_TOL_DB)
        j.append(dg[0] / GAIN_TOL_DB)
        r.append((g[1] - g[2]) / 0.3)
        j.append((dg[1] - dg[2]) / 0.3)
        hc, hs, hg = gains_db(h, self.hinge_basis)
        over = np.maximum(hg - g[0], 0.0)
        over_mag = np.where(self.rows_limit, np.maximum(np.abs(h) - OTHER_LIMIT, 0.0), 0.0)
        res = np.concatenate([np.array(r), 3.0 * over, 300.0 * over_mag])
        if not jac:
            return res
        jh = np.zeros((len(over), LENGTH))
        act = over > 0.0
        if act.any():
            jh[act] = 3.0 * (gains_jacobian(hc[act], hs[act], (self.hinge_basis[0][act], self.hinge_basis[1][act]))
                             - dg[0][None, :])
        jm = 300.0 * np.where(over_mag > 0.0, np.sign(h), 0.0)
        return res, np.vstack([np.array(j) @ directions, jh @ directions, jm[:, None] * directions])


# ---------------------------------------------------------------------------
# Stage 1: the physical-ish model, a sum of
#   mode 1      a cabinet's lowest (cone and box) mode, 20..150 Hz, slowly decaying;
#               a preamp's tone-stack mode, 300..1500 Hz
#   modes 2..4  upper-mid, presence and top resonances (reflections and breakup)
#   lobe        a short exponential: a preamp's coupling-capacitor recovery (its bass cut)
#   drift       a long exponential: a cabinet's undecayed offset, a preamp's slow settling

def model_bounds(kind):
    lo = [20, 50, -2, -np.pi, 1000, 2, -3, -np.pi, 5000, 1, -3, -np.pi, 12000, 1, -3, -np.pi, -3, 2, -3, 100]
    hi = [150, 1e5, 2, np.pi, 6000, 200, 3, np.pi, 14000, 100, 3, np.pi, 22050, 100, 3, np.pi, 3, 400, 3, 3000]
    if kind == "preamp":
        lo[0:3], hi[0:3] = [300, 30, -0.3], [1500, 300, 0.3]
        # Keep the presence lift broad: a preamp has no long ringing.
        hi[5], hi[9], hi[13] = 40, 25, 25
    return np.array(lo, float), np.array(hi, float)


def model(p):
    h = np.zeros(LENGTH)
    for i in range(4):
        f, tau, amp, phase = p[4 * i:4 * i + 4]
        h += amp * np.exp(-N / tau) * np.cos(2.0 * np.pi * f * N / FS + phase)
    h += p[16] * np.exp(-N / p[17])
    h += p[18] * np.exp(-N / p[19])
    return h


def pin(h, t):
    h = h.copy()
    h[:4] = t["head"]
    h[-1] = t["last"]
    return h


def fit_model(t, rng, starts):
    res = Residuals(t)
    lo, hi = model_bounds(t["kind"])
    fq = t["maximum"][0]

    seam_rows = np.array([LENGTH - 2, LENGTH - 1])
    seam_scale = 0.01
    seam_target = t["last"]

    def fun(p):
        raw = model(p)
        # The model should meet the pinned last sample by itself, so the tail has no seam.
        return np.concatenate([res(pin(raw, t)), (raw[seam_rows] - seam_target) / seam_scale])

    def jac(p):
        raw = model(p)
        step = 1e-6 * np.maximum(np.abs(p), 1.0)
        dh = np.empty((LENGTH, len(p)))
        for i in range(len(p)):
            e = np.zeros(len(p))
            e[i] = step[i]
            dh[:, i] = (model(p + e) - model(p - e)) / (2.0 * step[i])
        pinned = dh.copy()
        pinned[:4] = 0.0
        pinned[-1] = 0.0
        _, j = res(pin(raw, t), pinned)
        return np.vstack([j, dh[seam_rows] / seam_scale])

    best = None
    for _ in range(starts):
        p0 = lo + (hi - lo) * rng.random(len(lo))
        if t["kind"] == "preamp":
            p0[4] = fq
            # The lobe cancels what the head passes at DC.
            p0[17] = 10.0 + 50.0 * rng.random()
            p0[16] = np.clip((t["total"] - sum(t["head"])) / p0[17], lo[16], hi[16])
        else:
            p0[0] = fq
        # Start the drift at the level the last sample asks for.
        p0[18] = np.clip(t["last"] * math.exp((LENGTH - 1) / p0[19]), lo[18], hi[18])
        fit = least_squares(fun, p0, jac=jac, bounds=(lo, hi), max_nfev=300, x_scale="jac")
        if best is None or fit.cost < best.cost:
            best = fit
    return pin(model(best.x), t)


# ---------------------------------------------------------------------------
# Stage 2: refine. Free taps 4..63 carry the early reflections; later samples move
# only by a smooth cubic spline, so the tail keeps the model's shape.

EARLY_TAPS = 64
KNOT_SPACING = 32


def refine_basis():
    degree = 3
    inner = np.arange(0, LENGTH + KNOT_SPACING, KNOT_SPACING, dtype=float)
    knots = np.concatenate([[inner[0]] * degree, inner, [inner[-1]] * degree])
    spline = BSpline.design_matrix(N.astype(float), knots, degree).toarray()
    taps = np.zeros((LENGTH, EARLY_TAPS - 4))
    taps[np.arange(4, EARLY_TAPS), np.arange(EARLY_TAPS - 4)] = 1.0
    basis = np.hstack([taps, spline])
    basis[:4] = 0.0
    basis[-1] = 0.0
    return basis[:, np.abs(basis).sum(axis=0) > 0]


def refine(h0, t):
    res = Residuals(t)
    basis = refine_basis()
    ridge = 0.01  # prefer small corrections among equally good ones

    def fun(c):
        return np.concatenate([res(h0 + basis @ c), ridge * c])

    def jac(c):
        _, j = res(h0 + basis @ c, basis)
        return np.vstack([j, ridge * np.eye(basis.shape[1])])

    fit = least_squares(fun, np.zeros(basis.shape[1]), jac=jac, method="trf", max_nfev=400,
                        xtol=1e-12, ftol=1e-12, gtol=1e-12)
    return pin(h0 + basis @ fit.x, t)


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


def main():
    root = Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", default=str(root / "dsp" / "ImpulseResponses.cpp"))
    parser.add_argument("--starts", type=int, default=10, help="model fits per table (seeded)")
    args = parser.parse_args()

    results, failed = [], 0
    for index, t in enumerate(TABLES):
        # One stream per table, so each design is independent of the others.
        rng = np.random.default_rng([SEED, index])
        h = refine(fit_model(t, rng, args.starts), t)
        values, texts = quantise(h)
        results.append((t, texts))
        print(f"{t['name']} (\"{t['shown']}\")")
        print(f"  {'trait':<20} {'target':<36} {'tolerance':<26} {'achieved':<36} result")
        for name, target, tol, got, ok in check(values.astype(np.float64), t):
            failed += not ok
            print(f"  {name:<20} {target:<36} {tol:<26} {got:<36} {'PASS' if ok else 'FAIL'}")
        print()
    write_source(args.output, results)
    shown = Path(args.output).resolve()
    shown = shown.relative_to(root) if shown.is_relative_to(root) else shown
    print(f"wrote {shown}; {'all traits pass' if not failed else f'{failed} trait(s) FAIL'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
