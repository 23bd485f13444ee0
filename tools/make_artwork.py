#!/usr/bin/python3
"""Draw the editor artwork (PNG strips) into resources/img/.

Everything is drawn procedurally: shapes as signed distances on a supersampled
grid (box-filtered down for antialiasing), textures from a seeded generator,
text with the DejaVu fonts. The output is deterministic and committed; the
build never runs this script.

    /usr/bin/python3 tools/make_artwork.py                 # write resources/img/*.png
    /usr/bin/python3 tools/make_artwork.py --preview /tmp  # also write two previews there
"""
import argparse
import math
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
SANS = "DejaVuSans.ttf"
SANS_B = "DejaVuSans-Bold.ttf"
COND_B = "DejaVuSansCondensed-Bold.ttf"
SERIF_B = "DejaVuSerif-Bold.ttf"
SERIF_I = "DejaVuSerif-Italic.ttf"

EDITOR_W, EDITOR_H = 541, 580

# Unit vector pointing towards the light (up, a little left), screen coordinates.
LV = (-0.5, -0.866)

# Knob sweep in clock degrees (0 = 12 o'clock, clockwise): 7 o'clock to 5 o'clock.
SWEEP_START, SWEEP_SPAN = 210.0, 300.0

# Editor placements (top-left of one frame).
BIG_KNOBS = {"GAIN": 106, "BASS": 166, "MID": 222, "TREBLE": 277, "DEPTH": 339, "CRUSH": 395}
BIG_Y = 110
KNOB_W = 52
SMALL_KNOBS = {"LOW CUT": 359, "HIGH CUT": 414, "GATE": 504}
SMALL_Y = 13
BKNOB_W = 36
METERS = {"INPUT": 66, "MASTER": 164}
METER_Y = 13
METER_W = 40
N_LEDS = 15
AMP_POS = (5, 51)
AMP_W, AMP_H = 96, 492
PANEL_POS = (164, 81)
PANEL_W, PANEL_H = 210, 230
BADGE = (205, 7, 318, 45)
PREAMP_TEXT = (29, 554, 109, 570)
CAB_TEXT = (382, 554, 477, 570)

_fonts = {}


def font(name, px):
    key = (name, px)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(FONT_DIR + name, px)
    return _fonts[key]


# ---------------------------------------------------------------- geometry


def sd_circle(X, Y, cx, cy, r):
    return r - np.hypot(X - cx, Y - cy)


def sd_rrect(X, Y, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    qx = np.abs(X - cx) - ((x1 - x0) / 2 - r)
    qy = np.abs(Y - cy) - ((y1 - y0) / 2 - r)
    out = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    ins = np.minimum(np.maximum(qx, qy), 0)
    return r - out - ins


def sd_segment(X, Y, ax, ay, bx, by, r):
    px, py = X - ax, Y - ay
    vx, vy = bx - ax, by - ay
    h = np.clip((px * vx + py * vy) / (vx * vx + vy * vy), 0, 1)
    return r - np.hypot(px - vx * h, py - vy * h)


def clock(theta_deg):
    """Unit vector on screen for a clock angle in degrees."""
    t = math.radians(theta_deg)
    return math.sin(t), -math.cos(t)


def polar(X, Y, cx, cy):
    """Distance and clock angle (radians) of every point around a centre."""
    dx, dy = X - cx, Y - cy
    return np.hypot(dx, dy), np.arctan2(dx, -dy)


LIGHT_CLOCK = math.atan2(LV[0], -LV[1])


def facing(phi):
    """How much a surface tilted towards clock angle phi faces the light (-1..1)."""
    return np.cos(phi - LIGHT_CLOCK)


def smoothstep(a, b, x):
    t = np.clip((x - a) / (b - a), 0, 1)
    return t * t * (3 - 2 * t)


# ---------------------------------------------------------------- textures


def blur1d(a, r, axis):
    if r <= 0:
        return a
    n = a.shape[axis]
    pad = [(0, 0)] * a.ndim
    pad[axis] = (r + 1, r)
    c = np.cumsum(np.pad(a, pad, mode="wrap"), axis=axis)
    hi = np.take(c, np.arange(2 * r + 1, 2 * r + 1 + n), axis=axis)
    lo = np.take(c, np.arange(0, n), axis=axis)
    return (hi - lo) / (2 * r + 1)


def blur(a, rx, ry=None, passes=3):
    ry = rx if ry is None else ry
    for _ in range(passes):
        a = blur1d(blur1d(a, rx, 1), ry, 0)
    return a


def normalise(a):
    return (a - a.mean()) / (a.std() + 1e-9)


def sample(tex, X, Y, ox=0, oy=0):
    """Nearest texel of a 1x texture whose top-left sits at (ox, oy)."""
    h, w = tex.shape[:2]
    i = np.clip(np.floor(Y - oy).astype(int), 0, h - 1)
    j = np.clip(np.floor(X - ox).astype(int), 0, w - 1)
    return tex[i, j]


def brushed(rng, w, h, amount=1.0):
    """Horizontal brushing streaks, zero mean, unit-ish amplitude."""
    n = normalise(blur(rng.standard_normal((h, w)), 22, 0, passes=2))
    n2 = normalise(blur(rng.standard_normal((h, w)), 5, 0, passes=2))
    return amount * (0.8 * n + 0.45 * n2)


def grain(rng, w, h, r=1):
    """Fine embossed grain (tolex, crinkle paint)."""
    n = blur(rng.standard_normal((h + 1, w + 1)), r, r, passes=2)
    n = normalise(n)
    e = n[:-1, :-1] - n[1:, 1:]
    return normalise(e) * 0.5 + 0.25 * n[:-1, :-1]


# ---------------------------------------------------------------- canvas


class Canvas:
    """Premultiplied RGBA float image drawn at ss x ss supersampling."""

    def __init__(self, w, h, ss=4):
        self.w, self.h, self.ss = w, h, ss
        self.px = np.zeros((h * ss, w * ss, 4), np.float32)

    def cov(self, d):
        return np.clip(d * self.ss + 0.5, 0, 1)

    def _region(self, bbox):
        x0, y0, x1, y1 = bbox
        s = self.ss
        i0, i1 = max(0, int(math.floor(y0 * s))), min(self.h * s, int(math.ceil(y1 * s)))
        j0, j1 = max(0, int(math.floor(x0 * s))), min(self.w * s, int(math.ceil(x1 * s)))
        if i1 <= i0 or j1 <= j0:
            return None
        ys = (np.arange(i0, i1, dtype=np.float32) + 0.5) / s
        xs = (np.arange(j0, j1, dtype=np.float32) + 0.5) / s
        X, Y = np.meshgrid(xs, ys)
        return (slice(i0, i1), slice(j0, j1)), X, Y

    @staticmethod
    def _rgb(rgb, shape):
        rgb = np.asarray(rgb, np.float32)
        if rgb.ndim == 2:
            rgb = rgb[..., None]
        return np.clip(np.broadcast_to(rgb, shape + (3,)), 0, 1)

    def draw(self, bbox, fn, bbox_all=False):
        """Blend fn(X, Y) -> (colour, alpha) over the picture inside bbox."""
        r = self._region((0, 0, self.w, self.h) if bbox_all else bbox)
        if r is None:
            return
        sl, X, Y = r
        rgb, a = fn(X, Y)
        a = np.clip(np.broadcast_to(np.asarray(a, np.float32), X.shape), 0, 1)[..., None]
        rgb = self._rgb(rgb, X.shape)
        dst = self.px[sl]
        dst[..., :3] = rgb * a + dst[..., :3] * (1 - a)
        dst[..., 3:] = a + dst[..., 3:] * (1 - a)

    def glow(self, bbox, fn):
        """Add light (screen-like): fn(X, Y) -> (colour, strength)."""
        r = self._region(bbox)
        if r is None:
            return
        sl, X, Y = r
        rgb, a = fn(X, Y)
        a = np.clip(np.broadcast_to(np.asarray(a, np.float32), X.shape), 0, 1)[..., None]
        rgb = self._rgb(rgb, X.shape)
        dst = self.px[sl]
        dst[..., :3] = 1 - (1 - dst[..., :3]) * (1 - rgb * a)
        dst[..., 3:] = a + dst[..., 3:] * (1 - a)

    def text(self, x, y, s, face, size, rgb, anchor="mc", spacing=0.0, alpha=1.0):
        """Text; anchor: l/m/r horizontally, c (cap-height centre)/s (baseline) vertically."""
        m = self.text_mask(x, y, s, face, size, anchor, spacing)
        if m is None:
            return
        (i0, j0), mask = m
        h, w = mask.shape
        sl = (slice(i0, i0 + h), slice(j0, j0 + w))
        a = (mask * alpha)[..., None]
        dst = self.px[sl]
        dst[..., :3] = np.asarray(rgb, np.float32) * a + dst[..., :3] * (1 - a)
        dst[..., 3:] = a + dst[..., 3:] * (1 - a)

    def text_mask(self, x, y, s, face, size, anchor, spacing):
        s_ = self.ss
        f = font(face, int(round(size * s_)))
        adv = [f.getlength(ch) for ch in s]
        total = sum(adv) + spacing * s_ * (len(s) - 1)
        cap = -f.getbbox("H", anchor="ls")[1]
        bx = x * s_ - {"l": 0, "m": total / 2, "r": total}[anchor[0]]
        by = y * s_ + (cap / 2 if anchor[1] == "c" else 0)
        pad = int(size * s_)
        ox, oy = int(math.floor(bx)) - pad, int(math.floor(by)) - 2 * pad
        img = Image.new("L", (int(total) + 2 * pad, 3 * pad))
        d = ImageDraw.Draw(img)
        cx = bx - ox
        for ch, a in zip(s, adv):
            d.text((cx, by - oy), ch, font=f, fill=255, anchor="ls")
            cx += a + spacing * s_
        mask = np.asarray(img, np.float32) / 255.0
        # clip to the canvas
        H, W = self.px.shape[:2]
        i0, j0 = oy, ox
        t, l = max(0, -i0), max(0, -j0)
        b, r = min(mask.shape[0], H - i0), min(mask.shape[1], W - j0)
        if b <= t or r <= l:
            return None
        return (i0 + t, j0 + l), mask[t:b, l:r]

    def label(self, x, y, s, size=9.5, face=COND_B, ink=(0.09, 0.09, 0.1), spacing=0.6, anchor="mc"):
        """Printed label on metal: dark ink with a faint light edge below."""
        self.text(x, y + 0.7, s, face, size, (1, 1, 1), anchor, spacing, alpha=0.45)
        self.text(x, y, s, face, size, ink, anchor, spacing)

    def image(self):
        s = self.ss
        a = self.px.reshape(self.h, s, self.w, s, 4).mean(axis=(1, 3))
        alpha = a[..., 3:]
        rgb = np.where(alpha > 1e-6, a[..., :3] / np.maximum(alpha, 1e-6), 0)
        out = np.concatenate([rgb, alpha], axis=-1)
        return Image.fromarray(np.clip(np.round(out * 255), 0, 255).astype(np.uint8), "RGBA")


# ---------------------------------------------------------------- common parts


def drop_shadow_rrect(C, x0, y0, x1, y1, r, off=(1.5, 2.5), soft=4.0, strength=0.5):
    ox, oy = off
    C.draw((x0 + ox - soft - 1, y0 + oy - soft - 1, x1 + ox + soft + 1, y1 + oy + soft + 1),
           lambda X, Y: ((0, 0, 0), strength * smoothstep(-soft, soft * 0.3,
                                                          sd_rrect(X - ox, Y - oy, x0, y0, x1, y1, r))))


def bevel_shade(X, Y, sdf, width):
    """Light factor on a bevelled edge band of the given width (0 away from the edge)."""
    e = 0.05
    d = sdf(X, Y)
    gx = (sdf(X + e, Y) - sdf(X - e, Y)) / (2 * e)
    gy = (sdf(X, Y + e) - sdf(X, Y - e)) / (2 * e)
    # sdf grows inwards, so the outward normal is -grad
    lam = -(gx * LV[0] + gy * LV[1])
    band = 1 - smoothstep(0, width, d)
    return lam * band, d


def screw(C, cx, cy, r=3.6, slot=30.0):
    C.draw((cx - r - 2, cy - r - 2, cx + r + 3, cy + r + 3),
           lambda X, Y: ((0, 0, 0), 0.5 * smoothstep(-1.5, 0.8, sd_circle(X, Y, cx + 0.7, cy + 1.1, r))))

    def head(X, Y):
        dx, dy = (X - cx) / r, (Y - cy) / r
        nz = np.sqrt(np.clip(1 - dx * dx - dy * dy, 0, 1))
        lam = -(dx * LV[0] + dy * LV[1]) * 0.55 + nz * 0.45
        v = 0.30 + 0.48 * lam
        return np.stack([v, v, v * 0.97], -1), C.cov(sd_circle(X, Y, cx, cy, r))

    C.draw((cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1), head)
    ux, uy = clock(slot)
    k = r * 0.78
    C.draw((cx - r, cy - r, cx + r, cy + r),
           lambda X, Y: ((0.05, 0.05, 0.05),
                         0.9 * C.cov(sd_segment(X, Y, cx - ux * k, cy - uy * k, cx + ux * k, cy + uy * k, 0.5))))


def jewel(C, cx, cy, r, colour, lit=True):
    """Faceted pilot-lamp jewel in a chrome bezel."""
    col = np.asarray(colour, np.float32)
    C.draw((cx - r - 4, cy - r - 4, cx + r + 5, cy + r + 5),
           lambda X, Y: ((0, 0, 0), 0.5 * smoothstep(-2, 1, sd_circle(X, Y, cx + 0.8, cy + 1.3, r + 2.2))))

    def bezel(X, Y):
        d, phi = polar(X, Y, cx, cy)
        v = 0.55 + 0.35 * np.cos(2 * (phi - LIGHT_CLOCK)) * 0.5 + 0.25 * facing(phi) * smoothstep(r, r + 2.2, d)
        return np.stack([v, v, v * 0.97], -1), C.cov(sd_circle(X, Y, cx, cy, r + 2.2))

    C.draw((cx - r - 3, cy - r - 3, cx + r + 3, cy + r + 3), bezel)

    def glass(X, Y):
        d, phi = polar(X, Y, cx, cy)
        # facets: brightness steps with angle
        facet = 0.5 + 0.5 * np.cos(np.floor((phi + math.pi) / (2 * math.pi) * 8) * 2.1)
        core = (1 - smoothstep(0, r, d)) if lit else 0
        v = 0.35 + 0.25 * facet * smoothstep(0.3 * r, r, d) + (0.9 * core if lit else 0)
        rgb = col[None, None, :] * v[..., None] + (np.asarray(core)[..., None] * 0.45 if lit else 0)
        return rgb, C.cov(sd_circle(X, Y, cx, cy, r))

    C.draw((cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1), glass)
    C.draw((cx - r, cy - r, cx + r, cy + r),
           lambda X, Y: ((1, 1, 1), 0.75 * C.cov(sd_circle(X, Y, cx - r * 0.35, cy - r * 0.4, r * 0.22))))
    if lit:
        R = r * 2.6
        C.glow((cx - R, cy - R, cx + R, cy + R),
               lambda X, Y: (col, 0.35 * (1 - smoothstep(r * 0.8, R, np.hypot(X - cx, Y - cy)))))


def plate(C, x0, y0, x1, y1, r, fill, bevel=1.6, shadow=True):
    """A raised plate: drop shadow, fill(X, Y) colour, bevelled lit edge."""
    if shadow:
        drop_shadow_rrect(C, x0, y0, x1, y1, r)

    def f(X, Y):
        sd = lambda XX, YY: sd_rrect(XX, YY, x0, y0, x1, y1, r)
        lam, d = bevel_shade(X, Y, sd, bevel)
        rgb = np.asarray(fill(X, Y), np.float32)
        if rgb.ndim == 1:
            rgb = np.broadcast_to(rgb, X.shape + (3,))
        rgb = rgb + 0.22 * lam[..., None]
        return rgb, C.cov(d)

    C.draw((x0 - 1, y0 - 1, x1 + 1, y1 + 1), f)


def name_plate(C, x0, y0, x1, y1):
    """Dark enamel plate in a chrome frame, plain inside so white text reads."""
    plate(C, x0, y0, x1, y1, 4, lambda X, Y: np.stack([0.62 + 0.2 * (1 - (Y - y0) / (y1 - y0))] * 3, -1),
          bevel=1.3)
    ix0, iy0, ix1, iy1 = x0 + 2.5, y0 + 2.5, x1 - 2.5, y1 - 2.5

    def inner(X, Y):
        t = (Y - iy0) / (iy1 - iy0)
        v = 0.075 + 0.035 * (1 - t)
        sd = lambda XX, YY: sd_rrect(XX, YY, ix0, iy0, ix1, iy1, 2.5)
        lam, d = bevel_shade(X, Y, sd, 1.2)
        v = v - 0.06 * lam  # recessed: the lit edge is the far one
        return np.stack([v, v, v * 1.08], -1), C.cov(d)

    C.draw((ix0 - 1, iy0 - 1, ix1 + 1, iy1 + 1), inner)


def aluminium(rng, x0, y0, x1, y1, base=0.77, tint=(1.0, 0.995, 0.975)):
    w, h = int(math.ceil(x1 - x0)) + 2, int(math.ceil(y1 - y0)) + 2
    tex = brushed(rng, w, h)
    tint = np.asarray(tint, np.float32)

    def fill(X, Y):
        t = (Y - y0) / (y1 - y0)
        v = base + 0.05 * (1 - t) + 0.018 * sample(tex, X, Y, x0, y0)
        return v[..., None] * tint

    return fill


# ---------------------------------------------------------------- knobs


def knob_angle(t):
    return SWEEP_START + SWEEP_SPAN * t


def big_knob(t):
    """Black skirted knob with a knurled body, spun-metal cap and white pointer."""
    C = Canvas(KNOB_W, KNOB_W, 4)
    c = KNOB_W / 2
    ang = knob_angle(t)
    ux, uy = clock(ang)
    R_SKIRT, R_BODY, R_CAP = 21.5, 15.5, 10.5
    box = (0, 0, KNOB_W, KNOB_W)

    C.draw(box, lambda X, Y: ((0, 0, 0), 0.55 * smoothstep(-4.0, 1.5, sd_circle(X, Y, c + 1.0, c + 2.0, R_SKIRT))))

    def skirt(X, Y):
        d, phi = polar(X, Y, c, c)
        edge = smoothstep(R_SKIRT - 2.5, R_SKIRT, d)
        v = 0.085 + 0.035 * facing(phi) * (d / R_SKIRT) + 0.16 * edge * np.clip(facing(phi), 0, 1) \
            - 0.04 * edge * np.clip(-facing(phi), 0, 1)
        v = v + 0.025 * np.cos(2 * (phi - LIGHT_CLOCK))
        # the body casts a soft shadow on the skirt
        v = v - 0.05 * (1 - smoothstep(R_BODY, R_BODY + 2.5, d))
        return np.stack([v, v, v * 1.05], -1), C.cov(R_SKIRT - d)

    C.draw(box, skirt)
    C.draw(box, lambda X, Y: ((0.96, 0.95, 0.9), C.cov(sd_segment(
        X, Y, c + ux * (R_BODY + 1.2), c + uy * (R_BODY + 1.2), c + ux * (R_SKIRT - 1.3),
        c + uy * (R_SKIRT - 1.3), 1.05))))

    def body(X, Y):
        d, phi = polar(X, Y, c, c)
        rel = phi - math.radians(ang)
        ridge = 0.5 + 0.5 * np.cos(28 * rel)
        edge = smoothstep(R_BODY - 3.0, R_BODY, d)
        lit = 0.5 + 0.5 * facing(phi)
        v = 0.06 + (0.05 + 0.10 * lit) * ridge * edge + 0.04 * (1 - edge)
        v = v + 0.07 * np.clip(facing(phi), 0, 1) * smoothstep(R_BODY - 1.2, R_BODY - 0.2, d)
        return np.stack([v, v, v * 1.05], -1), C.cov(R_BODY - d)

    C.draw(box, body)

    def cap(X, Y):
        d, phi = polar(X, Y, c, c)
        v = 0.66 + 0.17 * np.cos(2 * (phi - LIGHT_CLOCK)) + 0.015 * np.sin(d * 7.0)
        chamfer = smoothstep(R_CAP - 1.3, R_CAP, d)
        v = v * (1 - chamfer) + chamfer * (0.45 + 0.4 * facing(phi))
        return np.stack([v, v * 0.995, v * 0.98], -1), C.cov(R_CAP - d)

    C.draw(box, cap)
    C.draw(box, lambda X, Y: ((0.12, 0.12, 0.13), 0.85 * C.cov(sd_segment(
        X, Y, c + ux * 2.0, c + uy * 2.0, c + ux * (R_CAP - 1.6), c + uy * (R_CAP - 1.6), 0.75))))
    return C.image()


def chicken_knob(t):
    """Small chicken-head knob: black pointer body with a cream line."""
    C = Canvas(BKNOB_W, BKNOB_W, 4)
    c = BKNOB_W / 2
    ang = knob_angle(t)
    ux, uy = clock(ang)
    box = (0, 0, BKNOB_W, BKNOB_W)
    TIP, HALF, RB = 15.0, 7.0, 8.8

    def shape(X, Y):
        # local coordinates: v along the pointer (negative towards the tip), u across
        dx, dy = X - c, Y - c
        v = -(dx * ux + dy * uy)
        u = dx * (-uy) + dy * ux
        disc = RB - np.hypot(u, v - 1.0)
        # tapered pointer, half width HALF at v=0 down to 1.6 at the tip
        k = np.clip((v + TIP) / TIP, 0, 1)
        hw = 1.6 + (HALF - 1.6) * k
        nose = np.minimum(hw - np.abs(u), v + TIP)
        nose = np.minimum(nose, 1.0 - v) * 0.93
        return np.maximum(disc, nose), u, v

    def sh(X, Y):
        d, _, _ = shape(X - 0.9, Y - 1.8)
        return (0, 0, 0), 0.55 * smoothstep(-3.0, 1.2, d)

    C.draw(box, sh)

    def body(X, Y):
        d, u, v = shape(X, Y)
        e = 0.05
        gx = (shape(X + e, Y)[0] - shape(X - e, Y)[0]) / (2 * e)
        gy = (shape(X, Y + e)[0] - shape(X, Y - e)[0]) / (2 * e)
        lam = -(gx * LV[0] + gy * LV[1])
        rim = 1 - smoothstep(0, 2.2, d)
        top = smoothstep(0.5, 4.0, d)
        val = 0.07 + 0.17 * rim * np.clip(lam, 0, 1) - 0.03 * rim * np.clip(-lam, 0, 1) + 0.045 * top
        # ridge along the spine catches a little light
        val = val + 0.04 * (1 - smoothstep(0, 1.5, np.abs(u))) * (v < 0)
        return np.stack([val, val, val * 1.05], -1), C.cov(d)

    C.draw(box, body)
    C.draw(box, lambda X, Y: ((0.95, 0.93, 0.86), C.cov(sd_segment(
        X, Y, c + ux * 3.2, c + uy * 3.2, c + ux * (TIP - 1.8), c + uy * (TIP - 1.8), 0.75))))
    # small nut in the middle
    C.draw(box, lambda X, Y: (np.stack([0.2 + 0.12 * facing(polar(X, Y, c, c)[1])] * 3, -1),
                              C.cov(sd_circle(X, Y, c, c, 2.1))))
    return C.image()


def mini_knob(t):
    """Small black knob with a white pointer, in a frame the size of the meter."""
    C = Canvas(METER_W, METER_W, 4)
    c = METER_W / 2
    ang = knob_angle(t)
    ux, uy = clock(ang)
    R = 10.2
    box = (0, 0, METER_W, METER_W)
    C.draw(box, lambda X, Y: ((0, 0, 0), 0.6 * smoothstep(-2.5, 1.0, sd_circle(X, Y, c + 0.7, c + 1.4, R))))

    def body(X, Y):
        d, phi = polar(X, Y, c, c)
        rel = phi - math.radians(ang)
        edge = smoothstep(R - 2.2, R, d)
        v = 0.075 + 0.03 * np.cos(2 * (phi - LIGHT_CLOCK)) * (1 - edge)
        v = v + edge * (0.04 + 0.1 * (0.5 + 0.5 * facing(phi))) * (0.5 + 0.5 * np.cos(20 * rel))
        # thin polished ring where the top meets the knurl
        ring = 1 - smoothstep(0.0, 0.7, np.abs(d - (R - 2.6)))
        v = v + ring * (0.25 + 0.35 * np.clip(facing(phi), 0, 1))
        return np.stack([v, v, v * 1.04], -1), C.cov(R - d)

    C.draw(box, body)
    C.draw(box, lambda X, Y: ((0.96, 0.95, 0.9), C.cov(sd_segment(
        X, Y, c + ux * 2.5, c + uy * 2.5, c + ux * (R - 1.2), c + uy * (R - 1.2), 0.95))))
    return C.image()


LED_COLOURS = [(0.25, 1.0, 0.35)] * 10 + [(1.0, 0.82, 0.12)] * 3 + [(1.0, 0.18, 0.12)] * 2


def meter(level):
    """Ring of LED segments in a dark bezel, lit up to level (0..1)."""
    C = Canvas(METER_W, METER_W, 4)
    c = METER_W / 2
    box = (0, 0, METER_W, METER_W)
    RB = 19.6
    C.draw(box, lambda X, Y: ((0, 0, 0), 0.45 * smoothstep(-1.5, 1.0, sd_circle(X, Y, c + 0.5, c + 0.9, RB))))

    def bezel(X, Y):
        d, phi = polar(X, Y, c, c)
        rim = smoothstep(RB - 1.4, RB - 0.4, d)
        v = 0.05 + 0.02 * (1 - d / RB) - 0.03 * facing(phi) * (d / RB)
        v = v * (1 - rim) + rim * (0.45 + 0.35 * facing(phi))
        return np.stack([v, v, v * 1.1], -1), C.cov(RB - d)

    C.draw(box, bezel)
    lit = level * N_LEDS
    for i in range(N_LEDS):
        a = SWEEP_START + SWEEP_SPAN * i / (N_LEDS - 1)
        ux, uy = clock(a)
        col = np.asarray(LED_COLOURS[i], np.float32)
        b = float(np.clip(lit - i, 0, 1))
        r0, r1 = 13.0, 17.0
        seg = lambda X, Y, r0=r0, r1=r1, ux=ux, uy=uy: sd_segment(
            X, Y, c + ux * r0, c + uy * r0, c + ux * r1, c + uy * r1, 1.25)
        dark = col * 0.16 + 0.02
        on = col * 0.9 + 0.1
        C.draw(box, lambda X, Y, seg=seg: (dark * (1 - b) + on * b, C.cov(seg(X, Y))))
        if b > 0:
            C.glow(box, lambda X, Y, seg=seg, col=col: (col, 0.5 * b * (1 - smoothstep(-3.5, 0.0, -seg(X, Y)))))
    return C.image()


# ---------------------------------------------------------------- background


def tolex(rng, w, h):
    g = grain(rng, w, h, 1)
    v = 0.095 + 0.022 * g
    return np.clip(v, 0, 1)


def cloth(X, Y, fleck):
    """Woven grille cloth: dark warp, weft flecked with silver, twill crossing."""
    P = 2.2
    u, v = X / P, Y / P
    i, j = np.floor(u).astype(int), np.floor(v).astype(int)
    fu, fv = u - i, v - j
    weft_on_top = ((i + 2 * j) % 4) < 2
    n = fleck.shape[0]
    r = fleck[j % n, i % n]
    wc = 0.10 + 0.03 * r
    fc = np.where(r < 0.3, 0.36 + 0.3 * r, 0.17 + 0.04 * r)
    prof_h = np.sin(np.pi * fv) ** 0.7
    prof_v = np.sin(np.pi * fu) ** 0.7
    top = np.where(weft_on_top, fc * prof_h, wc * prof_v)
    under = np.where(weft_on_top, wc, fc) * 0.35
    return np.maximum(top, under)


def draw_background(rng):
    C = Canvas(EDITOR_W, EDITOR_H, 3)
    W, H = EDITOR_W, EDITOR_H
    tol = tolex(rng, W, H)
    C.draw(None, lambda X, Y: (np.stack([sample(tol, X, Y)] * 3, -1) * np.asarray([1.0, 0.97, 0.93]), 1.0),
           bbox_all=True)

    # --- top control strip
    tx0, ty0, tx1, ty1 = 2, 2, 540, 71
    plate(C, tx0, ty0, tx1, ty1, 5, aluminium(rng, tx0, ty0, tx1, ty1))
    for sx, sy in ((10, 10), (10, 64)):
        screw(C, sx, sy, slot=float(rng.uniform(0, 180)))

    jewel(C, 36, 33, 7.0, (1.0, 0.22, 0.12))

    # scale ticks around the small knobs and the meters' labels
    for name, x in SMALL_KNOBS.items():
        cx, cy = x + BKNOB_W / 2, SMALL_Y + BKNOB_W / 2
        ticks(C, cx, cy, 15.6, 17.6, 11, 0.8)
        C.label(cx, 59.5, name, size=8.6)
    for name, x in METERS.items():
        C.label(x + METER_W / 2, 59.5, name, size=8.6)

    # --- name badge that opens the panel
    badge(C)

    # --- main control panel
    mx0, my0, mx1, my1 = 103, 76, 540, 190
    plate(C, mx0, my0, mx1, my1, 5, aluminium(rng, mx0, my0, mx1, my1, base=0.76))
    for sx, sy in ((110, 83), (533, 83), (110, 183), (533, 183)):
        screw(C, sx, sy, slot=float(rng.uniform(0, 180)))
    for name, x in BIG_KNOBS.items():
        cx, cy = x + KNOB_W / 2, BIG_Y + KNOB_W / 2
        ticks(C, cx, cy, 23.3, 26.3, 11, 1.0)
        C.label(cx, 99.5, name, size=10.0)
    for x in (162.0, 334.0, 452.5):
        groove(C, x, 86, 181)
    C.text(495.5, 128, "QUORVANE", COND_B, 10.5, (0.12, 0.12, 0.13), "mc", spacing=1.2)
    hline(C, 466, 525, 138.5)
    C.text(495.5, 147, "BASS AMPLIFIER", COND_B, 6.8, (0.2, 0.2, 0.22), "mc", spacing=0.8)

    # --- preamp bay (the preamp picture covers it)
    bay(C, 2, 74, 101, 544)

    # --- speaker cabinet
    grille(C, rng, 103, 196, 540, 544)

    # --- bottom strip with the two name plates
    name_plate(C, 14, 549, 124, 577)
    name_plate(C, 361, 549, 498, 577)
    C.text(130, 563, "PREAMP", COND_B, 8.0, (0.62, 0.6, 0.56), "lc", spacing=1.0)
    C.text(355, 563, "CABINET", COND_B, 8.0, (0.62, 0.6, 0.56), "rc", spacing=1.0)
    for sx in (7, 533):
        screw(C, sx, 563, r=3.0, slot=float(rng.uniform(0, 180)))
    return C.image().convert("RGB")


def ticks(C, cx, cy, r0, r1, n, width):
    for i in range(n):
        ux, uy = clock(SWEEP_START + SWEEP_SPAN * i / (n - 1))
        end = i in (0, n - 1)
        rr1 = r1 + (0.8 if end else 0)
        C.draw((cx - rr1 - 2, cy - rr1 - 2, cx + rr1 + 2, cy + rr1 + 2),
               lambda X, Y, ux=ux, uy=uy, rr1=rr1, end=end: (
                   (0.12, 0.12, 0.13), C.cov(sd_segment(X, Y, cx + ux * r0, cy + uy * r0, cx + ux * rr1,
                                                        cy + uy * rr1, width * (0.75 if end else 0.5)))))


def groove(C, x, y0, y1):
    """Engraved vertical divider line."""
    C.draw((x - 2, y0 - 1, x + 2, y1 + 1), lambda X, Y: ((0.3, 0.3, 0.3), 0.8 * C.cov(
        sd_segment(X, Y, x - 0.5, y0, x - 0.5, y1, 0.45))))
    C.draw((x - 2, y0 - 1, x + 2, y1 + 1), lambda X, Y: ((1, 1, 1), 0.7 * C.cov(
        sd_segment(X, Y, x + 0.5, y0, x + 0.5, y1, 0.45))))


def hline(C, x0, x1, y):
    C.draw((x0 - 1, y - 2, x1 + 1, y + 2), lambda X, Y: ((0.2, 0.2, 0.22), C.cov(
        sd_segment(X, Y, x0, y, x1, y, 0.4))))


def badge(C):
    x0, y0, x1, y1 = 208, 8, 315, 44
    plate(C, x0, y0, x1, y1, 5, lambda X, Y: np.stack(
        [0.55 + 0.35 * (1 - (Y - y0) / (y1 - y0)) + 0.06 * np.cos((X - x0) * 0.15)] * 3, -1), bevel=1.6)
    ix0, iy0, ix1, iy1 = x0 + 2.5, y0 + 2.5, x1 - 2.5, y1 - 2.5

    def enamel(X, Y):
        t = (Y - iy0) / (iy1 - iy0)
        v = 0.06 + 0.06 * (1 - t)
        return np.stack([v * 1.0, v * 0.6, v * 0.55], -1) + np.asarray([0.16, 0.02, 0.02]), \
            C.cov(sd_rrect(X, Y, ix0, iy0, ix1, iy1, 3))

    C.draw((ix0, iy0, ix1, iy1), enamel)
    # glass sheen on the upper half
    C.draw((ix0, iy0, ix1, iy1), lambda X, Y: ((1, 1, 1), 0.10 * C.cov(
        sd_rrect(X, Y, ix0 + 1, iy0 + 1, ix1 - 1, (iy0 + iy1) / 2, 2))))
    cx = (x0 + x1) / 2
    C.text(cx, 23.2, "DROSKAVEL", SANS_B, 12.5, (0, 0, 0), "mc", spacing=0.7, alpha=0.5)
    C.text(cx, 22.4, "DROSKAVEL", SANS_B, 12.5, (0.98, 0.9, 0.7), "mc", spacing=0.7)
    C.text(cx, 35.5, "QUORVANE", COND_B, 6.2, (0.85, 0.72, 0.55), "mc", spacing=1.6)


def bay(C, x0, y0, x1, y1):
    """Recessed dark slot the preamp unit sits in."""
    def f(X, Y):
        d = sd_rrect(X, Y, x0, y0, x1, y1, 4)
        v = 0.035 + 0.03 * smoothstep(0, 8, d)
        return np.stack([v, v, v], -1), C.cov(d)

    C.draw((x0, y0, x1, y1), f)


def grille(C, rng, x0, y0, x1, y1):
    # piping: a light welt cord framing the cloth
    C.draw((x0 - 2, y0 - 2, x1 + 2, y1 + 2), lambda X, Y: ((0, 0, 0), 0.5 * smoothstep(
        -2, 1, sd_rrect(X, Y, x0 + 1, y0 + 1.5, x1 + 1, y1 + 1.5, 6))))

    def welt(X, Y):
        d = sd_rrect(X, Y, x0, y0, x1, y1, 6)
        prof = np.clip(1 - np.abs(d - 1.5) / 1.5, 0, 1)
        lam, _ = bevel_shade(X, Y, lambda XX, YY: sd_rrect(XX, YY, x0, y0, x1, y1, 6), 3.0)
        v = 0.55 + 0.25 * prof + 0.25 * lam
        return np.stack([v, v * 0.96, v * 0.88], -1), C.cov(d) * C.cov(3.0 - d + 0.3)

    C.draw((x0 - 1, y0 - 1, x1 + 1, y1 + 1), welt)
    cx0, cy0, cx1, cy1 = x0 + 3, y0 + 3, x1 - 3, y1 - 3
    fleck = rng.random((256, 256))
    sp = [(x0 + (x1 - x0) * fx, y0 + (y1 - y0) * fy) for fy in (0.25, 0.75) for fx in (0.25, 0.75)]
    RS = 78.0

    def f(X, Y):
        v = cloth(X, Y, fleck)
        # speakers showing faintly through the cloth
        shade = np.ones_like(X)
        for sx, sy in sp:
            d, phi = polar(X, Y, sx, sy)
            cone = 1 - smoothstep(RS - 12, RS - 10, d)
            shade = shade - 0.24 * cone * (0.4 + 0.6 * d / RS)
            surround = 1 - smoothstep(0, 3.5, np.abs(d - (RS - 6)))
            shade = shade + 0.10 * surround * (0.5 + 0.5 * facing(phi + math.pi))
            rim = 1 - smoothstep(0, 2.0, np.abs(d - RS))
            shade = shade + 0.08 * rim
            cap = 1 - smoothstep(17, 19, d)
            shade = shade + 0.10 * cap * (0.5 + 0.5 * facing(phi + math.pi) * d / 18)
        # soft vignette towards the frame
        e = sd_rrect(X, Y, cx0, cy0, cx1, cy1, 4)
        shade = shade * (0.72 + 0.28 * smoothstep(0, 14, e))
        v = v * shade
        return np.stack([v, v * 0.98, v * 0.95], -1), C.cov(e)

    C.draw((cx0, cy0, cx1, cy1), f)
    # chrome script emblem in the lower right corner
    ex, ey = x1 - 52, y1 - 20
    C.text(ex + 0.8, ey + 1.4, "Droskavel", "DejaVuSerif-BoldItalic.ttf", 15, (0, 0, 0), "mc", alpha=0.7)
    C.text(ex, ey, "Droskavel", "DejaVuSerif-BoldItalic.ttf", 15, (0.86, 0.86, 0.84), "mc")
    C.text(ex, ey - 0.5, "Droskavel", "DejaVuSerif-BoldItalic.ttf", 15, (1, 1, 1), "mc", alpha=0.5)


# ---------------------------------------------------------------- preamp units


def tube_small(C, cx, top, bottom, w, glow_col):
    """Slim glass valve seen from the front, heater glowing."""
    hw = w / 2
    h = bottom - top

    def env(X, Y):  # envelope: a capsule with a rounded dome
        return np.minimum(hw - np.abs(X - cx), np.where(Y < top + hw, hw - np.hypot(X - cx, Y - (top + hw)),
                                                        bottom - Y))

    # plates and micas
    for sgn in (-1, 1):
        px = cx + sgn * hw * 0.42
        C.draw((cx - hw, top, cx + hw, bottom), lambda X, Y, px=px: (
            np.stack([0.22 + 0.12 * (1 - np.abs(X - px) / (hw * 0.3))] * 3, -1),
            C.cov(sd_rrect(X, Y, px - hw * 0.28, top + h * 0.30, px + hw * 0.28, top + h * 0.74, 0.5))))
    for my in (top + h * 0.27, top + h * 0.77):
        C.draw((cx - hw, top, cx + hw, bottom), lambda X, Y, my=my: (
            (0.62, 0.6, 0.52), 0.85 * C.cov(sd_rrect(X, Y, cx - hw * 0.85, my - 0.7, cx + hw * 0.85, my + 0.7, 0.4))))
    # heater seen through the gap between the plates
    C.draw((cx - hw, top, cx + hw, bottom), lambda X, Y: (
        (1.0, 0.72, 0.35), C.cov(sd_segment(X, Y, cx, top + h * 0.36, cx, top + h * 0.68, 0.7))))
    C.glow((cx - 3 * hw, top, cx + 3 * hw, bottom + 6), lambda X, Y: (
        glow_col, 0.5 * np.exp(-(sd_segment(X, Y, cx, top + h * 0.42, cx, top + h * 0.64, 0) / (hw * 0.9)) ** 2)))
    # getter: silvered dome
    C.draw((cx - hw, top, cx + hw, top + h * 0.25), lambda X, Y: (
        np.stack([0.55 + 0.3 * smoothstep(cx + hw, cx - hw, X)] * 3, -1),
        0.85 * C.cov(env(X, Y)) * (1 - smoothstep(top + hw * 1.1, top + h * 0.2, Y))))
    # glass: slight tint, edges, highlight
    C.draw((cx - hw - 1, top - 3, cx + hw + 1, bottom), lambda X, Y: (
        (0.8, 0.85, 0.9), C.cov(env(X, Y)) * (0.06 + 0.35 * (1 - smoothstep(0, 1.2, env(X, Y))))))
    C.draw((cx - hw, top, cx + hw, bottom), lambda X, Y: (
        (1, 1, 1), 0.55 * C.cov(sd_segment(X, Y, cx - hw * 0.55, top + hw, cx - hw * 0.55, bottom - 4, hw * 0.13))))
    C.draw((cx - 2, top - 3, cx + 2, top + 1), lambda X, Y: (
        (0.75, 0.78, 0.8), 0.8 * C.cov(sd_segment(X, Y, cx, top - 2.0, cx, top + 0.5, 1.0))))
    # base
    C.draw((cx - hw - 2, bottom - 1, cx + hw + 2, bottom + 9), lambda X, Y: (
        np.stack([0.08 + 0.08 * smoothstep(cx + hw, cx - hw, X)] * 3, -1),
        C.cov(sd_rrect(X, Y, cx - hw * 1.05, bottom - 0.5, cx + hw * 1.05, bottom + 7, 1.5))))


def tube_big(C, cx, top, bottom, w, glow_col, blue):
    """Bottle-shaped large valve with a blue glow along its plates."""
    hw = w / 2
    h = bottom - top
    base_hw = hw * 0.72

    def half_width(Y):
        t = (bottom - Y) / h  # 0 at the bottom
        hwy = np.where(t < 0.16, base_hw,
                       np.where(t < 0.30, base_hw + (hw - base_hw) * smoothstep(0.16, 0.30, t), hw))
        dome_c = top + hw
        dome = np.sqrt(np.clip(hw * hw - (dome_c - Y) ** 2, 0, None))
        return np.where(Y < dome_c, dome, hwy)

    def env(X, Y):
        return np.minimum(half_width(Y) - np.abs(X - cx), np.minimum(Y - top, bottom - Y))

    # plates: a dark box with a seam, side rods
    py0, py1 = top + h * 0.26, top + h * 0.66
    C.draw((cx - hw, top, cx + hw, bottom), lambda X, Y: (
        np.stack([0.16 + 0.14 * (1 - np.abs(X - cx) / (hw * 0.6))] * 3, -1),
        C.cov(sd_rrect(X, Y, cx - hw * 0.58, py0, cx + hw * 0.58, py1, 2.0))))
    C.draw((cx - hw, top, cx + hw, bottom), lambda X, Y: (
        (0.05, 0.05, 0.05), C.cov(sd_segment(X, Y, cx, py0 + 1, cx, py1 - 1, 0.55))))
    for sgn in (-1, 1):
        C.draw((cx - hw, top, cx + hw, bottom), lambda X, Y, sgn=sgn: (
            (0.55, 0.55, 0.55), 0.9 * C.cov(sd_segment(X, Y, cx + sgn * hw * 0.72, py0 - 8, cx + sgn * hw * 0.72,
                                                        py1 + 10, 0.55))))
    for my in (py0 - 3, py1 + 3):
        C.draw((cx - hw, top, cx + hw, bottom), lambda X, Y, my=my: (
            (0.66, 0.63, 0.55), 0.9 * C.cov(sd_rrect(X, Y, cx - hw * 0.85, my - 0.9, cx + hw * 0.85, my + 0.9, 0.5))))
    # blue fluorescence hugging the plates, orange heater glow below them
    C.glow((cx - hw * 1.5, top, cx + hw * 1.5, bottom), lambda X, Y: (
        blue, 0.35 * np.exp(-(np.abs(sd_rrect(X, Y, cx - hw * 0.58, py0, cx + hw * 0.58, py1, 2.0)) / 2.5) ** 2)
        * C.cov(env(X, Y))))
    C.draw((cx - hw, top, cx + hw, bottom), lambda X, Y: (
        (1.0, 0.75, 0.4), C.cov(sd_segment(X, Y, cx - hw * 0.2, py1 + 2.5, cx + hw * 0.2, py1 + 2.5, 0.9))))
    C.glow((cx - 3 * hw, py0, cx + 3 * hw, bottom + 10), lambda X, Y: (
        glow_col, 0.6 * np.exp(-(sd_segment(X, Y, cx - hw * 0.2, py1 + 2.5, cx + hw * 0.2, py1 + 2.5, 0)
                                 / (hw * 0.6)) ** 2)))
    # getter
    C.draw((cx - hw, top, cx + hw, top + h * 0.22), lambda X, Y: (
        np.stack([0.5 + 0.35 * smoothstep(cx + hw, cx - hw, X)] * 3, -1),
        0.9 * C.cov(env(X, Y)) * (1 - smoothstep(top + hw * 0.6, top + h * 0.2, Y))))
    # glass
    C.draw((cx - hw - 1, top - 4, cx + hw + 1, bottom), lambda X, Y: (
        (0.85, 0.88, 0.92), C.cov(env(X, Y)) * (0.05 + 0.4 * (1 - smoothstep(0, 1.3, env(X, Y))))))
    C.draw((cx - hw, top, cx + hw, bottom), lambda X, Y: (
        (1, 1, 1), 0.5 * C.cov(sd_segment(X, Y, cx - hw * 0.6, top + hw * 0.9, cx - hw * 0.6, bottom - h * 0.32,
                                          hw * 0.1))))
    C.draw((cx - 3, top - 5, cx + 3, top + 1), lambda X, Y: (
        (0.75, 0.78, 0.8), 0.8 * C.cov(sd_segment(X, Y, cx, top - 3.0, cx, top + 0.5, 1.4))))
    # base
    C.draw((cx - hw - 2, bottom - 1, cx + hw + 2, bottom + 13), lambda X, Y: (
        np.stack([0.07 + 0.09 * smoothstep(cx + hw, cx - hw, X)] * 3, -1),
        C.cov(sd_rrect(X, Y, cx - base_hw * 1.15, bottom - 0.5, cx + base_hw * 1.15, bottom + 11, 2.5))))


def preamp(model, rng):
    C = Canvas(AMP_W, AMP_H, 3)
    x0, y0, x1, y1 = 1.5, 25.0, 94.5, 489.0
    cx = (x0 + x1) / 2
    vorgal = model == 0
    drop_shadow_rrect(C, x0, y0, x1, y1, 5, off=(1.0, 2.0), soft=3.5, strength=0.7)

    if vorgal:
        face = np.asarray([0.87, 0.83, 0.71], np.float32)
        dots = grain(rng, AMP_W, AMP_H, 2)
        fill = lambda X, Y: face[None, None, :] * (1 + 0.012 * sample(dots, X, Y) - 0.05 * (Y - y0) / (y1 - y0))[
            ..., None]
        stripe = (0.72, 0.56, 0.25)
    else:
        crinkle = grain(rng, AMP_W, AMP_H, 2)
        fill = lambda X, Y: np.stack([0.115 + 0.03 * sample(crinkle, X, Y) - 0.02 * (Y - y0) / (y1 - y0)] * 3, -1)
        stripe = (0.72, 0.12, 0.1)
    plate(C, x0, y0, x1, y1, 5, fill, bevel=2.0, shadow=False)
    # pinstripe inset from the edge
    C.draw((x0, y0, x1, y1), lambda X, Y: (stripe, C.cov(0.6 - np.abs(sd_rrect(X, Y, x0, y0, x1, y1, 5) - 4.5))))

    # badge
    by = 64
    if vorgal:
        C.draw((cx - 22, by - 22, cx + 22, by + 22), lambda X, Y: ((0, 0, 0), 0.4 * smoothstep(
            -2, 1, sd_circle(X, Y, cx + 0.8, by + 1.5, 19))))
        C.draw((cx - 20, by - 20, cx + 20, by + 20), lambda X, Y: (
            np.stack([0.55 + 0.35 * facing(polar(X, Y, cx, by)[1])] * 3, -1) * np.asarray([1.0, 0.85, 0.5]),
            C.cov(sd_circle(X, Y, cx, by, 19))))
        C.draw((cx - 18, by - 18, cx + 18, by + 18), lambda X, Y: (
            np.stack([0.07, 0.33, 0.22], -1)[None, None, :] * (1.15 - 0.3 * (Y - by + 16)[..., None] / 32),
            C.cov(sd_circle(X, Y, cx, by, 16.5))))
        C.text(cx, by + 1.0, "V", SERIF_B, 21, (0, 0, 0), "mc", alpha=0.45)
        C.text(cx, by, "V", SERIF_B, 21, (0.93, 0.78, 0.42), "mc")
    else:
        dia = lambda X, Y, r: r - (np.abs(X - cx) + np.abs(Y - by)) / math.sqrt(2)
        C.draw((cx - 28, by - 28, cx + 28, by + 28), lambda X, Y: ((0, 0, 0), 0.45 * smoothstep(
            -2, 1, dia(X - 0.8, Y - 1.5, 15.5))))
        C.draw((cx - 27, by - 27, cx + 27, by + 27), lambda X, Y: (
            np.stack([0.6 + 0.3 * np.sign(-(X - cx) - (Y - by))] * 3, -1), C.cov(dia(X, Y, 15.5))))
        C.draw((cx - 24, by - 24, cx + 24, by + 24), lambda X, Y: (
            np.stack([0.62, 0.06, 0.05], -1)[None, None, :] * (1.2 - 0.4 * ((Y - by + 18) / 36)[..., None]),
            C.cov(dia(X, Y, 13.2))))
        C.text(cx, by + 1.0, "T", SANS_B, 17, (0, 0, 0), "mc", alpha=0.5)
        C.text(cx, by, "T", SANS_B, 17, (0.95, 0.93, 0.9), "mc")

    # window onto the valves
    wx0, wy0, wx1, wy1 = 9, 97, 87, 297
    def bezel(X, Y):
        lam, d = bevel_shade(X, Y, lambda XX, YY: sd_rrect(XX, YY, wx0 - 2.5, wy0 - 2.5, wx1 + 2.5, wy1 + 2.5, 6), 3)
        v = 0.62 + 0.3 * lam
        return np.stack([v, v, v * 0.98], -1), C.cov(d)

    C.draw((wx0 - 3, wy0 - 3, wx1 + 3, wy1 + 3), bezel)
    C.draw((wx0, wy0, wx1, wy1), lambda X, Y: (
        np.stack([0.03 + 0.03 * (Y - wy0) / (wy1 - wy0)] * 3, -1) * (np.asarray([1.1, 1.0, 0.9]) if vorgal
                                                                       else np.asarray([0.9, 0.95, 1.2])),
        C.cov(sd_rrect(X, Y, wx0, wy0, wx1, wy1, 4))))
    deck = wy1 - 22
    C.draw((wx0, deck, wx1, wy1), lambda X, Y: (
        np.stack([0.42 + 0.25 * (1 - (Y - deck) / 22)] * 3, -1),
        C.cov(sd_rrect(X, Y, wx0, deck, wx1, wy1, 4)) * C.cov(Y - deck)))
    if vorgal:
        for tx in (25.0, 48.0, 71.0):
            tube_small(C, tx, wy0 + 42, deck - 6, 16.0, (1.0, 0.45, 0.1))
    else:
        for tx in (29.0, 67.0):
            tube_big(C, tx, wy0 + 16, deck - 10, 31.0, (1.0, 0.5, 0.15), (0.35, 0.45, 1.0))
    # glass front of the window
    C.draw((wx0, wy0, wx1, wy1), lambda X, Y: ((1, 1, 1), 0.07 * C.cov(sd_rrect(X, Y, wx0, wy0, wx1, wy1, 4))
                                               * ((X - wx0) + (Y - wy0) * 0.3 < 38)))
    C.draw((wx0 - 1, wy0 - 1, wx1 + 1, wy1 + 1), lambda X, Y: ((0, 0, 0), 0.6 * C.cov(
        sd_rrect(X, Y, wx0, wy0, wx1, wy1, 4)) * (1 - smoothstep(0, 3, sd_rrect(X, Y, wx0, wy0, wx1, wy1, 4)))))

    # ventilation
    if vorgal:
        for k in range(7):
            sy = 318 + k * 11
            C.draw((18, sy - 5, 78, sy + 5), lambda X, Y, sy=sy: (
                (1, 1, 1), 0.55 * C.cov(sd_rrect(X, Y, 20, sy - 2.5 + 0.8, 76, sy + 2.5 + 0.8, 2.5))))
            C.draw((18, sy - 5, 78, sy + 5), lambda X, Y, sy=sy: (
                np.stack([0.05 + 0.08 * (Y - sy + 2.5) / 5] * 3, -1), C.cov(sd_rrect(X, Y, 20, sy - 2.5, 76, sy + 2.5,
                                                                                      2.5))))
    else:
        for k in range(11):
            for m in range(8):
                hx = 19 + m * 8.2 + (4.1 if k % 2 else 0)
                hy = 316 + k * 7.2
                if hx > 79:
                    continue
                C.draw((hx - 4, hy - 4, hx + 4, hy + 4), lambda X, Y, hx=hx, hy=hy: (
                    (0.35, 0.35, 0.35), 0.5 * C.cov(sd_circle(X, Y, hx + 0.4, hy + 0.8, 2.4))))
                C.draw((hx - 4, hy - 4, hx + 4, hy + 4), lambda X, Y, hx=hx, hy=hy: (
                    (0.01, 0.01, 0.01), C.cov(sd_circle(X, Y, hx, hy, 2.4))))

    jewel(C, cx, 424, 6.5, (0.3, 1.0, 0.4) if vorgal else (1.0, 0.2, 0.1))
    ink = (0.3, 0.22, 0.12) if vorgal else (0.78, 0.76, 0.72)
    C.text(cx, 454, "PREAMP", COND_B, 8.5, ink, "mc", spacing=1.6)
    for sx, sy in ((9.5, 33), (86.5, 33), (9.5, 481), (86.5, 481)):
        screw(C, sx, sy, r=3.2, slot=float(rng.uniform(0, 180)))
    return C.image()


# ---------------------------------------------------------------- pop-up panel


def panel(rng):
    C = Canvas(PANEL_W, PANEL_H, 3)
    x0, y0, x1, y1 = 4, 3, 203, 222
    drop_shadow_rrect(C, x0, y0, x1, y1, 12, off=(2.5, 4.0), soft=5.0, strength=0.65)
    ham = blur(rng.standard_normal((PANEL_H, PANEL_W)), 2, 2, passes=2)
    ham = normalise(ham)
    col = np.asarray([0.36, 0.07, 0.06], np.float32)

    def paint(X, Y):
        n = sample(ham, X, Y)
        t = (Y - y0) / (y1 - y0)
        v = 1.0 + 0.07 * n + 0.25 * (1 - t) - 0.1 * t
        return col[None, None, :] * v[..., None] + 0.03

    plate(C, x0, y0, x1, y1, 12, paint, bevel=3.0, shadow=False)
    cx = (x0 + x1) / 2
    for sx, sy in ((x0 + 10, y0 + 10), (x1 - 10, y0 + 10), (x0 + 10, y1 - 10), (x1 - 10, y1 - 10)):
        screw(C, sx, sy, r=3.4, slot=float(rng.uniform(0, 180)))
    cream = (0.97, 0.91, 0.78)
    jewel(C, cx, 24, 5.0, (1.0, 0.15, 0.08))
    C.text(cx, 55.8, "DROSKAVEL", SANS_B, 21, (0, 0, 0), "mc", spacing=0.6, alpha=0.45)
    C.text(cx, 55, "DROSKAVEL", SANS_B, 21, cream, "mc", spacing=0.6)
    C.text(cx, 77, "bass amplifier", SERIF_I, 13, (0.93, 0.85, 0.72), "mc")
    C.draw((x0, 86, x1, 94), lambda X, Y: (cream, 0.8 * C.cov(sd_segment(X, Y, cx - 56, 90, cx + 56, 90, 0.5))))
    # footswitch: hex nut and a domed chrome cap
    fy = 137

    def nut(X, Y):
        dx, dy = np.abs(X - cx), np.abs(Y - fy)
        d = 20 - np.maximum(dx * 0.866 + dy * 0.5, dy)
        lam, _ = bevel_shade(X, Y, lambda XX, YY: 20 - np.maximum(np.abs(XX - cx) * 0.866 + np.abs(YY - fy) * 0.5,
                                                                   np.abs(YY - fy)), 3)
        v = 0.5 + 0.25 * lam + 0.05 * np.cos((X - cx) * 0.3)
        return np.stack([v, v, v], -1), C.cov(d)

    C.draw((cx - 26, fy - 26, cx + 28, fy + 28), lambda X, Y: ((0, 0, 0), 0.5 * smoothstep(
        -3, 1, 20 - np.maximum(np.abs(X - cx - 1) * 0.866 + np.abs(Y - fy - 2) * 0.5, np.abs(Y - fy - 2)))))
    C.draw((cx - 25, fy - 25, cx + 25, fy + 25), nut)

    def cap(X, Y):
        d, phi = polar(X, Y, cx, fy)
        nz = np.sqrt(np.clip(1 - (d / 13) ** 2, 0, 1))
        v = 0.45 + 0.3 * facing(phi) * (d / 13) + 0.25 * nz + 0.05 * np.sin(d * 3)
        return np.stack([v, v, v], -1), C.cov(13 - d)

    C.draw((cx - 14, fy - 14, cx + 14, fy + 14), cap)
    C.draw((cx - 10, fy - 10, cx + 10, fy + 10), lambda X, Y: ((1, 1, 1), 0.7 * (1 - smoothstep(
        0, 4, np.hypot(X - cx + 4, Y - fy + 5)))))
    C.text(cx, 178, "designed and built by", SERIF_I, 8, (0.85, 0.75, 0.62), "mc")
    C.text(cx, 193, "QUORVANE", COND_B, 11, cream, "mc", spacing=2.2)
    return C.image()


# ---------------------------------------------------------------- output


def strip(frames):
    w, h = frames[0].size
    out = Image.new("RGBA", (w, h * len(frames)))
    for k, f in enumerate(frames):
        out.paste(f, (0, k * h))
    return out


def save(img, path):
    img.save(path, optimize=True)


def frame(strip_img, n, k):
    w, h = strip_img.size
    fh = h // n
    return strip_img.crop((0, k * fh, w, (k + 1) * fh))


def preview(art, out_path, model, panel_open, knob_t=0.5, level=0.55):
    names = (("Vorgal", "Vorgal Cab"), ("Tessik", "Tessik Cab"))[model]
    img = art["bg.png"].convert("RGBA")
    img.alpha_composite(frame(art["amps.png"], 12, model), AMP_POS)
    kn = art["knob.png"]
    for x in BIG_KNOBS.values():
        img.alpha_composite(frame(kn, 30, int(knob_t * 29 + 0.5)), (x, BIG_Y))
    for x in SMALL_KNOBS.values():
        img.alpha_composite(frame(art["bknob.png"], 31, int(knob_t * 30 + 0.5)), (x, SMALL_Y))
    for x in METERS.values():
        img.alpha_composite(frame(art["vuknob.png"], 31, int(level * 30 + 0.5)), (x, METER_Y))
        img.alpha_composite(frame(art["miniknob.png"], 31, int(knob_t * 30 + 0.5)), (x, METER_Y))
    d = ImageDraw.Draw(img)
    f = font(SANS, 18)  # stands in for the editor's 18 px text
    for (l, t, r, _), s in ((PREAMP_TEXT, names[0]), (CAB_TEXT, "Omblin Cab" if panel_open else names[1])):
        d.text(((l + r) / 2, t), s, font=f, fill=(255, 255, 255, 255), anchor="ma")
    if panel_open:
        img.alpha_composite(art["pedal.png"], PANEL_POS)
    img.convert("RGB").save(out_path)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", default=os.path.join(here, "..", "resources", "img"), help="output directory")
    ap.add_argument("--preview", metavar="DIR", help="also write preview-vorgal.png and preview-tessik.png here")
    args = ap.parse_args()

    art = {}
    art["bg.png"] = draw_background(np.random.default_rng(1001))
    art["knob.png"] = strip([big_knob(k / 29) for k in range(30)])
    art["bknob.png"] = strip([chicken_knob(k / 30) for k in range(31)])
    art["miniknob.png"] = strip([mini_knob(k / 30) for k in range(31)])
    art["vuknob.png"] = strip([meter(k / 30) for k in range(31)])
    amps = [preamp(0, np.random.default_rng(2001)), preamp(1, np.random.default_rng(2002))]
    # only the first two frames are ever shown; the rest repeat the second unit
    art["amps.png"] = strip(amps + [amps[1]] * 10)
    art["pedal.png"] = panel(np.random.default_rng(3001))

    os.makedirs(args.out, exist_ok=True)
    for name, img in art.items():
        save(img, os.path.join(args.out, name))
    if args.preview:
        os.makedirs(args.preview, exist_ok=True)
        preview(art, os.path.join(args.preview, "preview-vorgal.png"), 0, False)
        preview(art, os.path.join(args.preview, "preview-tessik.png"), 1, True)


if __name__ == "__main__":
    main()
