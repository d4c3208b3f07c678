#!/usr/bin/python3
"""Draws the panel backgrounds of the two example panel folders.

Run with Debian's python3 and python3-pil; fonts from fonts-dejavu.
    /usr/bin/python3 tools/draw_panels.py

- panels/apu/apu_panel.bmp: the APU panel's plate, sized and laid out from
  the [Window00] section of panels/apu/panel.cfg, so the placards, lamp
  frames and button rims follow the gauge lines there. The same file is
  written into panels/example_aircraft/, whose pop-up window uses it.
- panels/example_aircraft/main_panel.bmp: the main panel of the example
  aircraft, from the [Window00] section of its panel.cfg: a glareshield over
  an instrument plate, one dark hole under each gauge.

All are 24-bit BMPs. The simulator lets the outside view show through pure
black pixels of a panel background, so nothing but the main panel's
windscreen is drawn pure black. Deterministic: a rerun reproduces the
committed files byte for byte.
"""

import math
import os
import random
import re

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
APU_DIR = os.path.join(ROOT, "panels", "apu")
EXAMPLE_DIR = os.path.join(ROOT, "panels", "example_aircraft")
FONTS = "/usr/share/fonts/truetype/dejavu/"
SS = 4  # supersampling factor for round shapes
MAIN_PANEL_HEIGHT = 300  # the example's main window gives only its width

BLACK = (0, 0, 0)
PLATE = (64, 78, 70)          # Soviet grey-green
PLATE_DARK = (40, 49, 44)
PLATE_LIGHT = (96, 112, 102)
PAINT = (232, 234, 224)       # white paint in the engraving
SHADOW = (30, 37, 33)

# Gauges that the plate knows by name: the background bitmap that sets their
# aspect, and their default width where no width is given on the line.
GAUGE_BITMAPS = {
    "ZK8_N1_APU!RI": ("apu/bitmaps/6144.bmp", 186),
    "ZK8_N1_APU!FuelSwitch": ("apu/bitmaps/12800.bmp", 16),
    "Karvo_Clock!Clock": ("clock/bitmaps/clock_4096.bmp", 110),
    "Orvane!Vel-Sound": ("eventsound/bitmaps/vel_sound_4352.bmp", 20),
}
for _name in ("Main", "Battery", "Generator", "Bleedair", "Rezhim"):
    GAUGE_BITMAPS[f"ZK8_N1_APU!{_name}Switch"] = ("apu/bitmaps/8194.bmp", 10)
for _name in ("Start", "Stop", "LampCheck"):
    GAUGE_BITMAPS[f"ZK8_N1_APU!{_name}Button"] = ("apu/bitmaps/8448.bmp", 20)
for _name in ("Ready", "BatteryLoad", "Fuel", "Rezhim", "Zabornik", "OilPressure",
              "ThresholdRI", "ThresholdTemperature", "TCA6Fail", "OilLevel"):
    GAUGE_BITMAPS[f"ZK8_N1_APU!{_name}Lamp"] = ("apu/bitmaps/9216.bmp", 42)

# Switch placards: name, then the labels of the lever up, centred and down
# (as the switch's pictures show its positions; None: no label).
SWITCH_PLACARDS = {
    "MainSwitch": ("ВСУ", "ВКЛ", None, "ВЫКЛ"),
    "FuelSwitch": ("ТОПЛИВО", "ВКЛ", None, "ВЫКЛ"),
    "BatterySwitch": ("АККУМ", "ВКЛ", None, "ВЫКЛ"),
    "GeneratorSwitch": ("ГЕНЕР", "ВКЛ", "ВЫКЛ", "СЕТЬ"),
    "BleedairSwitch": ("ОТБОР", "ОТКР", None, "ЗАКР"),
    "RezhimSwitch": ("РЕЖИМ", "ЗАПУСК", None, "ПРОКР"),
}
BUTTON_CAPTIONS = {
    "StartButton": ("ЗАПУСК",),
    "StopButton": ("ОСТАНОВ",),
    "LampCheckButton": ("КОНТР ЛАМП",),
}


def font(name, size):
    return ImageFont.truetype(FONTS + name, size)


# ---------------------------------------------------------------- panel.cfg

class Gauge:
    def __init__(self, module, name, x, y, w, h):
        self.module, self.name = module, name
        self.x, self.y, self.w, self.h = x, y, w, h

    @property
    def centre_x(self):
        return self.x + self.w / 2

    @property
    def centre_y(self):
        return self.y + self.h / 2


def read_window(path, section, height=None):
    """The size and the placed gauges of one [WindowNN] section. A size_mm
    of one value leaves the height to the bitmap: height gives it."""
    size, gauges, current = None, [], None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("//")[0].strip()
            if not line or line.startswith(";"):
                continue
            if line.startswith("["):
                current = line.lower()
                continue
            if current != section.lower() or "=" not in line:
                continue
            key, value = (s.strip() for s in line.split("=", 1))
            key = key.lower()
            if key == "size_mm":
                size = tuple(int(v) for v in value.split(","))
            elif re.fullmatch(r"gauge\d+", key):
                fields = [v.strip() for v in value.split(",")]
                module, name = fields[0].split("!")
                x, y = int(fields[1]), int(fields[2])
                gauges.append(placed(f"{module}!{name}", x, y, fields[3:], f"{path}:{number}"))
    if size is not None and len(size) == 1 and height:
        size = (size[0], height)
    if size is None or len(size) != 2:
        raise SystemExit(f"{path}: {section} has no size_mm=W,H")
    return size, gauges


def placed(full_name, x, y, extra, where):
    module, name = full_name.split("!")
    bitmap, default_width = GAUGE_BITMAPS.get(full_name, (None, None))
    w = int(extra[0]) if extra else default_width
    if len(extra) > 1:
        h = int(extra[1])
    elif bitmap:
        bw, bh = Image.open(os.path.join(ROOT, bitmap)).size
        h = math.floor(bh * w / bw + 0.5)  # as the host keeps the aspect
    else:
        h = None
    if w is None or h is None:
        raise SystemExit(f"{where}: {full_name} needs a width and a height here")
    return Gauge(module, name, x, y, w, h)


# ---------------------------------------------------------------- pieces

def plate(size, seed, colour=PLATE):
    """A matt painted plate: fine deterministic grain, bevelled edge."""
    w, h = size
    rng = random.Random(seed)
    img = Image.new("RGB", size, colour)
    px = img.load()
    for y in range(h):
        shade = -4 + 8 * y / max(1, h - 1)  # a little lighter at the top
        for x in range(w):
            n = rng.randint(-3, 3) - shade
            px[x, y] = tuple(max(1, min(255, int(c + n))) for c in colour)
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, w - 1, h - 1], outline=PLATE_DARK)
    d.line([(1, 1), (w - 2, 1)], fill=PLATE_LIGHT)
    d.line([(1, 1), (1, h - 2)], fill=PLATE_LIGHT)
    d.line([(1, h - 2), (w - 2, h - 2)], fill=SHADOW)
    d.line([(w - 2, 1), (w - 2, h - 2)], fill=SHADOW)
    return img


def supersampled(img, box, draw):
    """Draw round shapes at SS times the size within box, then paste them down."""
    x0, y0, x1, y1 = box
    part = img.crop(box).resize(((x1 - x0) * SS, (y1 - y0) * SS), Image.NEAREST)
    draw(ImageDraw.Draw(part), lambda v: v * SS)
    img.paste(part.resize((x1 - x0, y1 - y0), Image.LANCZOS), (x0, y0))


def screw(img, cx, cy, angle, r=4.5):
    """A slotted screw head, lit from the upper left."""
    def draw(d, s):
        c = r + 1
        d.ellipse([s(c - r), s(c - r), s(c + r), s(c + r)], fill=(26, 30, 28))
        d.ellipse([s(c - r + 0.6), s(c - r + 0.6), s(c + r - 0.8), s(c + r - 0.8)], fill=(150, 156, 150))
        d.ellipse([s(c - r + 1.3), s(c - r + 1.3), s(c + r - 1.1), s(c + r - 1.1)], fill=(112, 118, 112))
        t = math.radians(angle)
        dx, dy = math.cos(t) * (r - 1.2), math.sin(t) * (r - 1.2)
        d.line([(s(c - dx), s(c - dy)), (s(c + dx), s(c + dy))], fill=(36, 40, 38), width=int(1.4 * SS))
    size = int(2 * r + 3)
    x0, y0 = int(cx - r - 1), int(cy - r - 1)
    supersampled(img, (x0, y0, x0 + size, y0 + size), draw)


def text_at(d, cx, cy, text, f, fill=PAINT):
    """Engraved text centred on (cx, cy): paint with a dark lower edge."""
    l, t, r, b = d.textbbox((0, 0), text, font=f)
    x, y = round(cx - (l + r) / 2), round(cy - (t + b) / 2)
    d.text((x + 1, y + 1), text, font=f, fill=SHADOW)
    d.text((x, y), text, font=f, fill=fill)


def engraved_line(d, points):
    d.line([(x + 1, y + 1) for x, y in points], fill=PLATE_LIGHT)
    d.line(points, fill=SHADOW)


def engraved_box(d, box):
    x0, y0, x1, y1 = box
    engraved_line(d, [(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)])


# ---------------------------------------------------------------- APU plate

def lamp_frame(d, g):
    """A dark lens in a black-anodised frame: the dark lamp draws nothing."""
    d.rectangle([g.x - 3, g.y - 3, g.x + g.w + 2, g.y + g.h + 2], fill=PLATE_LIGHT)
    d.rectangle([g.x - 2, g.y - 2, g.x + g.w + 2, g.y + g.h + 2], fill=(22, 24, 23))
    d.rectangle([g.x - 1, g.y - 1, g.x + g.w, g.y + g.h], fill=(44, 46, 45))
    d.rectangle([g.x, g.y, g.x + g.w - 1, g.y + g.h - 1], fill=(16, 18, 17))
    d.line([(g.x + 2, g.y + 2), (g.x + g.w - 3, g.y + 2)], fill=(34, 37, 35))


def button(img, d, g):
    """The rim where a push button sits, and its black cap: the button's own
    images are wholly black, so the plate draws it."""
    d.rectangle([g.x - 4, g.y - 4, g.x + g.w + 3, g.y + g.h + 3], fill=SHADOW)
    d.rectangle([g.x - 3, g.y - 3, g.x + g.w + 3, g.y + g.h + 3], fill=PLATE_LIGHT)
    d.rectangle([g.x - 3, g.y - 3, g.x + g.w + 2, g.y + g.h + 2], fill=(60, 64, 62))
    d.rectangle([g.x - 1, g.y - 1, g.x + g.w, g.y + g.h], fill=(28, 30, 29))

    def cap(d, s):
        c, r = g.w / 2, g.w / 2 - 2
        d.ellipse([s(c - r), s(c - r), s(c + r), s(c + r)], fill=(70, 72, 72))
        d.ellipse([s(c - r + 1), s(c - r + 1), s(c + r - 0.6), s(c + r - 0.6)], fill=(14, 14, 15))
        d.ellipse([s(c - r + 4), s(c - r + 3), s(c + r - 3), s(c + r - 4)], fill=(26, 27, 28))
        d.ellipse([s(c - r * 0.55), s(c - r * 0.7), s(c - r * 0.1), s(c - r * 0.45)], fill=(58, 60, 62))
    supersampled(img, (g.x, g.y, g.x + g.w, g.y + g.h), cap)


def switch_placard(d, g, placard, small, tiny):
    name, up, centre, down = placard
    cx = g.centre_x
    text_at(d, cx, g.y - 19, name, small)
    text_at(d, cx, g.y - 8, up, tiny)
    text_at(d, cx, g.y + g.h + 7, down, tiny)
    if centre:
        # Beside the nut, joined to it by a short line, so it reads as this
        # switch's and not its neighbour's.
        l, t, r, b = d.textbbox((0, 0), centre, font=tiny)
        engraved_line(d, [(g.x + g.w - 3, g.centre_y), (g.x + g.w + 1, g.centre_y)])
        text_at(d, g.x + g.w + 3 + (r - l) / 2, g.centre_y, centre, tiny)
    # Tick marks at the lever's end positions.
    for y in (g.y - 2, g.y + g.h + 1):
        engraved_line(d, [(cx - 3, y), (cx + 3, y)])


def draw_apu_plate(size, gauges):
    img = plate(size, seed=8194)
    d = ImageDraw.Draw(img)
    small = font("DejaVuSansCondensed-Bold.ttf", 9)
    tiny = font("DejaVuSansCondensed-Bold.ttf", 8)
    title = font("DejaVuSansCondensed-Bold.ttf", 12)
    by_name = {g.name: g for g in gauges}
    w, h = size

    # Groups: the dial, the lamps and controls, the clock; engraved between.
    ri, clock = by_name.get("RI"), by_name.get("Clock")
    controls = [g for g in gauges if g.name not in ("RI", "Clock", "Vel-Sound")]
    left = min(g.x for g in controls) - 10
    right = max(g.x + g.w for g in controls) + 9
    for x in (left, right):
        engraved_line(d, [(x, 8), (x, h - 9)])

    if ri:
        # The indicator's mounting flange, four screws at its corners.
        f = (ri.x - 2, ri.y - 2, ri.x + ri.w + 1, ri.y + ri.h + 1)
        d.rounded_rectangle(f, radius=12, fill=(36, 40, 38), outline=(86, 96, 90))
        for i, (sx, sy) in enumerate(((f[0] + 9, f[1] + 9), (f[2] - 9, f[1] + 9),
                                      (f[0] + 9, f[3] - 9), (f[2] - 9, f[3] - 9))):
            screw(img, sx, sy, 30 + 50 * i)
        text_at(d, ri.centre_x, (ri.y - 2) / 2 + 3, "ВСУ  АИ-9В", title)

    lamps = [g for g in controls if g.name.endswith("Lamp")]
    if lamps:
        box = (min(g.x for g in lamps) - 6, min(g.y for g in lamps) - 6,
               max(g.x + g.w for g in lamps) + 5, max(g.y + g.h for g in lamps) + 5)
        d.rectangle(box, fill=(50, 61, 55))
        engraved_box(d, box)
    for g in lamps:
        lamp_frame(d, g)

    for g in controls:
        if g.name in SWITCH_PLACARDS:
            switch_placard(d, g, SWITCH_PLACARDS[g.name], small, tiny)
        elif g.name in BUTTON_CAPTIONS:
            button(img, d, g)
            lines = BUTTON_CAPTIONS[g.name]
            for i, line in enumerate(lines):
                text_at(d, g.centre_x, g.y + g.h + 11 + 9 * i - 4.5 * (len(lines) - 1), line, tiny)

    sound = by_name.get("Vel-Sound")
    if sound:
        # The event sound gauge draws nothing: a small grille marks its place.
        d.rectangle([sound.x - 2, sound.y - 2, sound.x + sound.w + 1, sound.y + sound.h + 1],
                    fill=(44, 52, 48), outline=SHADOW)
        for i in range(4, sound.w - 2, 4):
            d.line([(sound.x + 3, sound.y + i), (sound.x + sound.w - 4, sound.y + i)], fill=(26, 30, 28))
        text_at(d, sound.centre_x, sound.y + sound.h + 11, "ЗВУК", tiny)
    if clock:
        text_at(d, clock.centre_x, clock.y + clock.h + 11, "АЧС-1", small)

    # Screws holding the plate, in the corners and on the dividers.
    for i, (sx, sy) in enumerate(((7, 7), (w - 8, 7), (7, h - 8), (w - 8, h - 8),
                                  (left, h - 8), (right, h - 8))):
        screw(img, sx, sy, 15 + 37 * i)
    return img


# ---------------------------------------------------------------- main panel

def draw_main_panel(size, gauges):
    """Windscreen (pure black: the outside view shows), glareshield, plate."""
    w, h = size
    top = min(g.y for g in gauges) - 22
    img = plate(size, seed=4096, colour=(60, 72, 66))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, w - 1, top - 1], fill=BLACK)
    # Glareshield: a dark padded coaming over the plate.
    d.rounded_rectangle([0, top - 16, w - 1, top + 6], radius=8, fill=(28, 30, 30))
    d.line([(6, top - 14), (w - 7, top - 14)], fill=(52, 55, 55))
    d.line([(0, top + 6), (w - 1, top + 6)], fill=SHADOW)
    for i, g in enumerate(gauges):
        if g.w >= 60 and abs(g.w - g.h) <= 4:
            # A round instrument: a dark hole in a flange with four screws.
            f = (g.x - 3, g.y - 3, g.x + g.w + 2, g.y + g.h + 2)
            d.rounded_rectangle(f, radius=8, fill=(40, 46, 43), outline=(84, 94, 88))

            def hole(d, s, g=g):
                d.ellipse([s(3), s(3), s(g.w + 2), s(g.h + 2)], fill=(10, 11, 11))
            supersampled(img, f, hole)
            for j, (sx, sy) in enumerate(((f[0] + 6, f[1] + 6), (f[2] - 6, f[1] + 6),
                                          (f[0] + 6, f[3] - 6), (f[2] - 6, f[3] - 6))):
                screw(img, sx, sy, 20 + 41 * (i + j), r=3.5)
        else:
            d.rectangle([g.x - 2, g.y - 2, g.x + g.w + 1, g.y + g.h + 1], fill=(10, 11, 11),
                        outline=(84, 94, 88))
    for i, (sx, sy) in enumerate(((7, h - 8), (w - 8, h - 8), (7, top + 14), (w - 8, top + 14))):
        screw(img, sx, sy, 60 + 23 * i)
    return img


# ---------------------------------------------------------------- all

def save(img, path, windscreen=False):
    if not windscreen and any(c == BLACK for _, c in img.getcolors(1 << 24)):
        raise SystemExit(f"{path}: pure black would let the outside view show through")
    img.save(path)
    check(path, img.size)


def check(path, size):
    """Read back: an uncompressed 24-bit BMP of the window's size."""
    import struct
    data = open(path, "rb").read()
    hsize, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    if not (data[:2] == b"BM" and hsize == 40 and planes == 1 and bits == 24
            and compression == 0 and (width, height) == size):
        raise SystemExit(f"{path}: {width}x{height}x{bits}, expected {size[0]}x{size[1]}x24")


if __name__ == "__main__":
    size, gauges = read_window(os.path.join(APU_DIR, "panel.cfg"), "[Window00]")
    apu = draw_apu_plate(size, gauges)
    save(apu, os.path.join(APU_DIR, "apu_panel.bmp"))
    save(apu, os.path.join(EXAMPLE_DIR, "apu_panel.bmp"))
    size, gauges = read_window(os.path.join(EXAMPLE_DIR, "panel.cfg"), "[Window00]",
                               height=MAIN_PANEL_HEIGHT)
    save(draw_main_panel(size, gauges), os.path.join(EXAMPLE_DIR, "main_panel.bmp"), windscreen=True)
