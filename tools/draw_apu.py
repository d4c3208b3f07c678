#!/usr/bin/python3
"""Draws the bitmaps of the ZK8_N1_APU panel into apu/bitmaps/<id>.bmp.

Run with Debian's python3 and python3-pil; fonts from fonts-dejavu.
    /usr/bin/python3 tools/draw_apu.py [--sheet /tmp/apu_sheet.png]

Every bitmap is an 8-bit palettised BMP except 8705 (24-bit). Pure black
(0, 0, 0) is what the host leaves transparent in the upper layers, so
anything meant to be seen is drawn in a colour that is not exactly black.
"""

import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "apu", "bitmaps")
FONTS = "/usr/share/fonts/truetype/dejavu/"

BLACK = (0, 0, 0)
SS = 4  # supersampling factor for the anti-aliased shapes

# The RI needle's calibration points: (percent, x, y) around (93, 93).
RI_CENTRE = (93, 93)
RI_CALIBRATION = [
    (0, 153, 45), (20, 165, 122), (40, 102, 170), (55, 45, 152),
    (65, 21, 118), (75, 19, 77), (80, 26, 58), (85, 38, 41),
    (90, 54, 29), (95, 73, 19), (100, 89, 16),
]


def font(name, size):
    return ImageFont.truetype(FONTS + name, size)


def not_black(colour):
    """Lift a colour off pure black so it stays visible as an upper layer."""
    r, g, b = colour
    if (r, g, b) == BLACK:
        return (1, 1, 1)
    return colour


def save_8bit(img, ident):
    """Save an RGB picture as an 8-bit BMP with an exact palette, black first."""
    img = img.convert("RGB")
    colours = img.getcolors(256)
    if colours is None:
        raise SystemExit(f"{ident}: more than 256 colours")
    palette = [BLACK] + sorted({c for _, c in colours} - {BLACK})
    index = {c: i for i, c in enumerate(palette)}
    out = Image.new("P", img.size)
    flat = []
    for c in palette:
        flat.extend(c)
    flat.extend([0] * (768 - len(flat)))
    out.putpalette(flat)
    out.putdata([index[c] for c in img.getdata()])
    out.save(os.path.join(OUT, f"{ident}.bmp"))
    return out


def save_24bit(img, ident):
    img = img.convert("RGB")
    img.save(os.path.join(OUT, f"{ident}.bmp"))
    return img


def downsample(big, size):
    """Reduce a supersampled RGB drawing, then clean up the near-blacks.

    Filtering leaves a haze of (1..3)-valued pixels around shapes; folding
    them into pure black keeps the transparent area clean and the palette
    small.
    """
    small = big.resize(size, Image.LANCZOS)
    small = small.point(lambda v: 0 if v < 4 else v)
    return quantise_greys(small)


def quantise_greys(img):
    """Keep at most 256 colours: round channels onto a coarse grid if needed."""
    if img.getcolors(256) is not None:
        return img
    step = 2
    while True:
        q = img.point(lambda v, s=step: 0 if v < 4 else min(255, (v // s) * s + s // 2))
        if q.getcolors(256) is not None:
            return q
        step *= 2


def black(size):
    return Image.new("RGB", size, BLACK)


# ---------------------------------------------------------------- RI dial

def calibration_angles():
    """Directions in degrees clockwise from 3 o'clock, unwrapped to rise."""
    points = []
    last = None
    for value, x, y in RI_CALIBRATION:
        a = math.degrees(math.atan2(y - RI_CENTRE[1], x - RI_CENTRE[0]))
        if last is not None:
            while a < last:
                a += 360.0
        points.append((value, a))
        last = a
    return points


def angle_of(value):
    """Direction of the needle for a value, linear between calibration points."""
    pts = calibration_angles()
    for (v0, a0), (v1, a1) in zip(pts, pts[1:]):
        if v0 <= value <= v1:
            return a0 + (a1 - a0) * (value - v0) / (v1 - v0)
    raise ValueError(value)


def polar(r, degrees, centre=RI_CENTRE, scale=1.0):
    t = math.radians(degrees)
    return ((centre[0] + 0.5 + r * math.cos(t)) * scale,
            (centre[1] + 0.5 + r * math.sin(t)) * scale)


def draw_ring(d, r_out, r_in, colour, scale):
    cx, cy = (RI_CENTRE[0] + 0.5) * scale, (RI_CENTRE[1] + 0.5) * scale
    d.ellipse([cx - r_out * scale, cy - r_out * scale,
               cx + r_out * scale, cy + r_out * scale], fill=colour)
    d.ellipse([cx - r_in * scale, cy - r_in * scale,
               cx + r_in * scale, cy + r_in * scale], fill=BLACK)


def draw_bezel(d, scale, base, light):
    # Bezel: a flat ring with a lighter rim line on both edges.
    draw_ring(d, 92.5, 85.5, light, scale)
    draw_ring(d, 91.7, 86.3, base, scale)


def dial_background():
    s = SS
    big = Image.new("RGB", (186 * s, 186 * s), BLACK)
    d = ImageDraw.Draw(big)
    draw_bezel(d, s, (58, 58, 62), (120, 120, 126))

    white = (235, 235, 228)
    # Scale arc along the outer ends of the marks.
    a0, a1 = angle_of(0), angle_of(100)
    cx, cy = (RI_CENTRE[0] + 0.5) * s, (RI_CENTRE[1] + 0.5) * s
    r = 81 * s
    d.arc([cx - r, cy - r, cx + r, cy + r], a0, a1, fill=white, width=int(1.3 * s))

    # Marks: long every 10 %, short every 5 %, thin every 1 % at the top end.
    for v in range(0, 101):
        a = angle_of(v)
        if v % 10 == 0:
            inner, width = 70.0, 2.6
        elif v % 5 == 0:
            inner, width = 74.0, 1.8
        elif v >= 80:
            inner, width = 77.5, 1.0
        else:
            continue
        d.line([polar(inner, a, scale=s), polar(81.5, a, scale=s)],
               fill=white, width=int(width * s))

    # Numbers every 20, the % sign beside 100.
    f = font("DejaVuSansCondensed-Bold.ttf", 13 * s)
    for v in range(0, 101, 20):
        x, y = polar(58, angle_of(v), scale=s)
        text = str(v)
        l, t, rt, b = d.textbbox((0, 0), text, font=f)
        d.text((x - (l + rt) / 2, y - (t + b) / 2), text, font=f, fill=white)
        if v == 100:
            fp = font("DejaVuSansCondensed-Bold.ttf", 11 * s)
            pl, pt, pr, pb = d.textbbox((0, 0), "%", font=fp)
            d.text((x + (rt - l) / 2 + 2 * s - pl, y - (pt + pb) / 2 + 0.5 * s), "%", font=fp, fill=white)

    # Legend below the centre.
    fl = font("DejaVuSansCondensed-Bold.ttf", 12 * s)
    text = "ОБОРОТЫ"
    l, t, rt, b = d.textbbox((0, 0), text, font=fl)
    d.text((cx - (l + rt) / 2, 124 * s - (t + b) / 2), text, font=fl, fill=white)
    return downsample(big, (186, 186))


def dial_ring():
    s = SS
    big = Image.new("RGB", (186 * s, 186 * s), BLACK)
    d = ImageDraw.Draw(big)
    draw_bezel(d, s, (34, 34, 36), (88, 88, 92))
    # The dial's outline where the scale sits.
    cx, cy = (RI_CENTRE[0] + 0.5) * s, (RI_CENTRE[1] + 0.5) * s
    r = 81 * s
    d.ellipse([cx - r, cy - r, cx + r, cy + r], outline=(70, 70, 74), width=s)
    return downsample(big, (186, 186))


def needle():
    s = SS
    w, h = 99, 9
    hub = (25.5, 4.5)  # centre of pixel (25, 4)
    big = Image.new("RGB", (w * s, h * s), BLACK)
    d = ImageDraw.Draw(big)
    white = (250, 250, 250)
    # Counterweight: a short broad tail with a rounded end.
    d.rounded_rectangle([8 * s, 2.3 * s, hub[0] * s, 6.7 * s], radius=2 * s, fill=(200, 200, 200))
    # Pointer: tapering from the hub to a fine tip at the right edge.
    d.polygon([(hub[0] * s, (hub[1] - 1.6) * s), (98.8 * s, (hub[1] - 0.45) * s),
               (98.8 * s, (hub[1] + 0.45) * s), (hub[0] * s, (hub[1] + 1.6) * s)], fill=white)
    # Hub with a dark pin in the middle.
    r = 4.4
    d.ellipse([(hub[0] - r) * s, (hub[1] - r) * s, (hub[0] + r) * s, (hub[1] + r) * s], fill=(170, 170, 172))
    r = 3.4
    d.ellipse([(hub[0] - r) * s, (hub[1] - r) * s, (hub[0] + r) * s, (hub[1] + r) * s], fill=(225, 225, 225))
    r = 1.3
    d.ellipse([(hub[0] - r) * s, (hub[1] - r) * s, (hub[0] + r) * s, (hub[1] + r) * s], fill=(60, 60, 64))
    return downsample(big, (w, h))


# ---------------------------------------------------------------- levers

def lever_base(d, cx, cy, s):
    """Mounting nut of a toggle switch, seen from the front."""
    r = 4.6
    d.regular_polygon(((cx) * s, (cy) * s, r * s), 6, rotation=30, fill=(96, 96, 102))
    r = 3.4
    d.ellipse([(cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s], fill=(150, 150, 156))
    r = 2.4
    d.ellipse([(cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s], fill=(72, 72, 78))


def lever_shaft(d, cx, cy, tip_y, s):
    """Chrome lever from the nut to a ball at tip_y."""
    d.polygon([((cx - 1.2) * s, cy * s), ((cx + 1.2) * s, cy * s),
               ((cx + 1.6) * s, tip_y * s), ((cx - 1.6) * s, tip_y * s)], fill=(205, 205, 210))
    d.line([((cx - 0.4) * s, cy * s), ((cx - 0.6) * s, tip_y * s)], fill=(245, 245, 248), width=int(0.8 * s))
    r = 2.7
    d.ellipse([(cx - r) * s, (tip_y - r) * s, (cx + r) * s, (tip_y + r) * s], fill=(190, 190, 196))
    r = 1.3
    d.ellipse([(cx - r - 0.5) * s, (tip_y - r - 0.6) * s, (cx + r - 0.5) * s, (tip_y + r - 0.6) * s],
              fill=(250, 250, 252))


def lever(position):
    """position: 'down', 'up' or 'centre' (seen end-on)."""
    s = SS
    w, h = 10, 32
    cx, cy = 5.0, 16.0
    big = Image.new("RGB", (w * s, h * s), BLACK)
    d = ImageDraw.Draw(big)
    lever_base(d, cx, cy, s)
    if position == "centre":
        r = 2.0
        d.ellipse([(cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s], fill=(210, 210, 214))
        r = 0.9
        d.ellipse([(cx - r - 0.4) * s, (cy - r - 0.4) * s, (cx + r - 0.4) * s, (cy + r - 0.4) * s],
                  fill=(250, 250, 252))
    else:
        tip = 28.6 if position == "down" else 3.4
        lever_shaft(d, cx, cy, tip, s)
    return downsample(big, (w, h))


# ---------------------------------------------------------------- fuel switch

RED = (196, 22, 18)
RED_LIGHT = (236, 70, 58)
RED_DARK = (120, 10, 8)
HINGE = (120, 120, 126)


def fuel_guard_closed():
    s = SS
    w, h = 16, 38
    big = Image.new("RGB", (w * s, h * s), BLACK)
    d = ImageDraw.Draw(big)
    # Hinge across the top.
    d.rounded_rectangle([2 * s, 0.6 * s, 14 * s, 4.2 * s], radius=1.2 * s, fill=HINGE)
    d.line([(3 * s, 1.6 * s), (13 * s, 1.6 * s)], fill=(180, 180, 186), width=s)
    # Cover: body, lit left edge, shaded right edge, ridge over the lever.
    d.rounded_rectangle([0.8 * s, 3.2 * s, 15.2 * s, 37.2 * s], radius=3 * s, fill=RED_DARK)
    d.rounded_rectangle([1.6 * s, 3.6 * s, 14.0 * s, 36.2 * s], radius=2.6 * s, fill=RED)
    d.rounded_rectangle([2.2 * s, 5 * s, 4.0 * s, 34 * s], radius=0.9 * s, fill=RED_LIGHT)
    d.rounded_rectangle([6.0 * s, 7 * s, 10.0 * s, 33 * s], radius=2 * s, fill=RED_DARK)
    d.rounded_rectangle([6.6 * s, 7.5 * s, 8.2 * s, 32 * s], radius=0.8 * s, fill=(214, 40, 32))
    return downsample(big, (w, h))


def fuel_guard_lifted():
    s = SS
    w, h = 16, 38
    big = Image.new("RGB", (w * s, h * s), BLACK)
    d = ImageDraw.Draw(big)
    # The lifted cover, seen foreshortened above its hinge, showing its inside.
    d.rounded_rectangle([0.8 * s, 0.2 * s, 15.2 * s, 8.6 * s], radius=2.4 * s, fill=RED)
    d.rounded_rectangle([2.4 * s, 1.4 * s, 13.6 * s, 6.8 * s], radius=1.6 * s, fill=RED_DARK)
    d.rounded_rectangle([2 * s, 7.4 * s, 14 * s, 10.8 * s], radius=1.2 * s, fill=HINGE)
    d.line([(3 * s, 8.6 * s), (13 * s, 8.6 * s)], fill=(180, 180, 186), width=s)
    # The switch beneath, thrown up.
    lever_base(d, 8.0, 27.0, s)
    lever_shaft(d, 8.0, 27.0, 15.0, s)
    return downsample(big, (w, h))


# ---------------------------------------------------------------- lamps

GREEN_TEXT = (110, 255, 96)
GREEN_GLOW = (8, 52, 10)
RED_TEXT = (255, 64, 44)
RED_GLOW = (62, 8, 4)

# id of the lit image, legend lines, colour
LAMPS = [
    (8705, ("ПИТАНИЕ", "ОТ АККУМ"), "red"),
    (8961, ("Р", "ТОПЛИВА"), "green"),
    (9217, ("ГОТОВ К", "ЗАПУСКУ"), "green"),
    (9473, ("ВЫХОД НА", "РЕЖИМ"), "green"),
    (9729, ("ЗАБОРНИК", "ОТКРЫТ"), "green"),
    (9985, ("Р", "МАСЛА"), "red"),
    (10241, ("ПРЕДЕЛЬН", "ОБОРОТЫ"), "red"),
    (10497, ("ПРЕДЕЛЬН", "ТЕМПЕР"), "red"),
    (12289, ("ТСА6", "НЕИСПРАВ"), "red"),
    (12545, ("УРОВЕНЬ", "МАСЛА"), "red"),
]


def lamp_lit(lines, colour):
    text, glow = (RED_TEXT, RED_GLOW) if colour == "red" else (GREEN_TEXT, GREEN_GLOW)
    img = black((42, 20))
    d = ImageDraw.Draw(img)
    # The lit lens: a faint glow inside a dark rim; the legend bright on it.
    d.rectangle([1, 1, 40, 18], fill=glow)
    f = font("DejaVuSansMono-Bold.ttf", 8)
    for row, line in enumerate(lines):
        width = d.textlength(line, font=f)
        d.text(((42 - width) / 2, 1 + row * 9), line, font=f, fill=text)
    return quantise_greys(img)


# ---------------------------------------------------------------- all

def build():
    os.makedirs(OUT, exist_ok=True)
    made = {}
    made[6144] = save_8bit(dial_background(), 6144)
    made[6145] = save_8bit(dial_ring(), 6145)
    made[6400] = save_8bit(needle(), 6400)
    made[8192] = save_8bit(lever("down"), 8192)
    made[8193] = save_8bit(lever("up"), 8193)
    made[8194] = save_8bit(lever("centre"), 8194)
    made[8448] = save_8bit(black((20, 20)), 8448)
    made[8449] = save_8bit(black((20, 20)), 8449)
    for lit, lines, colour in LAMPS:
        dark = lit - 1
        made[dark] = save_8bit(black((42, 20)), dark)
        picture = lamp_lit(lines, colour)
        if lit == 8705:
            made[lit] = save_24bit(picture, lit)
        else:
            made[lit] = save_8bit(picture, lit)
    made[12800] = save_8bit(black((16, 38)), 12800)
    made[13056] = save_8bit(fuel_guard_closed(), 13056)
    made[13057] = save_8bit(fuel_guard_lifted(), 13057)
    return made


# id: (width, height, bits per pixel) of every bitmap the module carries
EXPECTED = {
    6144: (186, 186, 8), 6145: (186, 186, 8), 6400: (99, 9, 8),
    8192: (10, 32, 8), 8193: (10, 32, 8), 8194: (10, 32, 8),
    8448: (20, 20, 8), 8449: (20, 20, 8),
    8704: (42, 20, 8), 8705: (42, 20, 24), 8960: (42, 20, 8), 8961: (42, 20, 8),
    9216: (42, 20, 8), 9217: (42, 20, 8), 9472: (42, 20, 8), 9473: (42, 20, 8),
    9728: (42, 20, 8), 9729: (42, 20, 8), 9984: (42, 20, 8), 9985: (42, 20, 8),
    10240: (42, 20, 8), 10241: (42, 20, 8), 10496: (42, 20, 8), 10497: (42, 20, 8),
    12288: (42, 20, 8), 12289: (42, 20, 8), 12544: (42, 20, 8), 12545: (42, 20, 8),
    12800: (16, 38, 8), 13056: (16, 38, 8), 13057: (16, 38, 8),
}
WHOLLY_BLACK = {8448, 8449, 8704, 8960, 9216, 9472, 9728, 9984, 10240, 10496, 12288, 12544, 12800}


def check():
    """Read the files back as a resource compiler would see them."""
    import struct
    names = sorted(f for f in os.listdir(OUT) if f.endswith(".bmp"))
    if names != sorted(f"{i}.bmp" for i in EXPECTED):
        raise SystemExit(f"unexpected set of bitmaps: {names}")
    for ident, (w, h, bpp) in EXPECTED.items():
        data = open(os.path.join(OUT, f"{ident}.bmp"), "rb").read()
        size, = struct.unpack_from("<I", data, 2)
        hsize, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
        ok = (data[:2] == b"BM" and size == len(data) and hsize == 40 and planes == 1
              and compression == 0 and (width, height, bits) == (w, h, bpp))
        if not ok:
            raise SystemExit(f"{ident}.bmp: {width}x{height}x{bits}, header {hsize}")
        pixels = Image.open(os.path.join(OUT, f"{ident}.bmp")).convert("RGB").getcolors(1 << 16)
        if ident in WHOLLY_BLACK and pixels != [(w * h, BLACK)]:
            raise SystemExit(f"{ident}.bmp is not wholly black")
        if ident not in WHOLLY_BLACK and len(pixels) < 2:
            raise SystemExit(f"{ident}.bmp is blank")


def overlay(base, top, at=(0, 0)):
    """Draw top over base the way the host does: pure black left out."""
    out = base.convert("RGB").copy()
    top = top.convert("RGB")
    mask = Image.new("L", top.size)
    mask.putdata([0 if c == BLACK else 255 for c in top.getdata()])
    out.paste(top, at, mask)
    return out


def dial_with_needle(made, value):
    """The RI gauge as drawn for a value: needle turned about its hub."""
    s = SS
    n = made[6400].convert("RGB")
    big = n.resize((n.width * s, n.height * s), Image.NEAREST)
    # Put the hub at the centre of a square canvas, then rotate about it.
    side = 2 * 99 * s
    canvas = Image.new("RGB", (side, side), BLACK)
    canvas.paste(big, (side // 2 - 25 * s - s // 2, side // 2 - 4 * s - s // 2))
    turned = canvas.rotate(-angle_of(value), resample=Image.BICUBIC, center=(side / 2, side / 2))
    small = turned.resize((side // s, side // s), Image.BOX)
    dial = made[6144].convert("RGB")
    return overlay(dial, small, (93 - small.width // 2 + 0, 93 - small.height // 2 + 0))


def contact_sheet(made, path):
    grey = (64, 64, 70)
    sheet = Image.new("RGB", (900, 640), grey)
    x = 4
    for value in (0, 50, 90, 100):
        sheet.paste(dial_with_needle(made, value), (x, 4))
        x += 190
    sheet.paste(made[6145].convert("RGB"), (764 - 4, 4 + 190))
    sheet.paste(made[6144].convert("RGB"), (764 - 4 - 190, 4 + 190))
    y = 200
    x = 4
    for ident in (6400,):
        sheet.paste(made[ident].convert("RGB"), (x, y))
    y = 220
    sw = made[8194].convert("RGB")
    for ident in (8192, 8193, 8194):
        sheet.paste(overlay(sw, made[ident]), (x, y))
        x += 14
    for ident in (13056, 13057):
        sheet.paste(overlay(made[12800], made[ident]), (x, y))
        x += 20
    y = 262
    x = 4
    for lit, _, _ in LAMPS:
        sheet.paste(overlay(made[lit - 1], made[lit]), (x, y))
        x += 46
    y = 286
    x = 4
    for lit, _, _ in LAMPS:
        sheet.paste(made[lit - 1].convert("RGB"), (x, y))
        x += 46
    sheet = sheet.crop((0, 0, 764, 384))
    sheet.resize((sheet.width * 2, sheet.height * 2), Image.NEAREST).save(path)


if __name__ == "__main__":
    made = build()
    check()
    if len(sys.argv) == 3 and sys.argv[1] == "--sheet":
        contact_sheet(made, sys.argv[2])
