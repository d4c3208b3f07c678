#!/usr/bin/python3
"""Draws the eleven bitmaps of the "Clock" gauge into clock/bitmaps/.

Run from anywhere: /usr/bin/python3 tools/draw_clock.py [--preview out.png]

Every bitmap is an 8-bit palettised BMP. Palette index 0 is pure black, which
the host leaves transparent in the upper layers; no other index is black, so
whatever is drawn stays visible and whatever is left at 0 lets the layers
below show through. Shapes are drawn four times larger and scaled down, so
edges are smooth; a pixel is opaque when most of it was covered.

Geometry (gauge pixels, 220 x 206): main centre (108, 102), upper sub-dial
centre (108, 61), lower sub-dial centre (108, 145), state window at
(102, 70) 12 x 11, button areas (0, 126) and (188, 126) 31 x 31. Hands point
to the right from their pivots, as the host expects.
"""
import math
import os
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFont

S = 4  # supersampling factor
W, H = 220, 206
MAIN = (108, 102)
UPPER = (108, 61)
LOWER = (108, 145)
FACE_R = 92      # the face ends where the bezel ring starts
BEZEL_R = 101
SUB_R = 30
RED_BUTTON = (15, 141)
GREY_BUTTON = (203, 141)
BUTTON_R = 12
WINDOW = (102, 70, 12, 11)

FONT_DIR = "/usr/share/fonts/truetype/dejavu"

FACE = (30, 32, 34, 255)
SUB_FACE = (40, 42, 45, 255)
MARK = (236, 234, 222, 255)
MARK_DIM = (170, 170, 160, 255)
CASE = (58, 60, 64, 255)
HAND = (240, 238, 226, 255)
LUMINOUS = (200, 230, 170, 255)
SECOND = (232, 84, 40, 255)
LIGHT = (236, 232, 214, 255)
DARK = (70, 22, 22, 255)

OUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "clock", "bitmaps")


def font(size, name="DejaVuSansCondensed-Bold.ttf"):
    return ImageFont.truetype(os.path.join(FONT_DIR, name), size * S)


class Canvas:
    """An RGBA drawing S times the size of the bitmap, in bitmap pixels.

    Coordinates name pixel centres: (0, 0) is the middle of the top-left
    pixel, so a pivot (px, py) is exactly the pixel the host turns about.
    """

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.image = Image.new("RGBA", (w * S, h * S), (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.image)

    @staticmethod
    def p(x, y):
        return ((x + 0.5) * S, (y + 0.5) * S)

    def circle(self, centre, r, fill=None, outline=None, width=1.0):
        x, y = self.p(*centre)
        self.draw.ellipse([x - r * S, y - r * S, x + r * S, y + r * S], fill=fill, outline=outline,
                          width=max(1, round(width * S)))

    def polygon(self, points, fill):
        self.draw.polygon([self.p(x, y) for x, y in points], fill=fill)

    def line(self, a, b, fill, width):
        self.draw.line([self.p(*a), self.p(*b)], fill=fill, width=max(1, round(width * S)))

    def rect(self, x, y, w, h, fill=None, outline=None, width=1.0):
        # Covers pixels x .. x+w-1 and y .. y+h-1 exactly.
        self.draw.rectangle([x * S, y * S, (x + w) * S - 1, (y + h) * S - 1], fill=fill, outline=outline,
                            width=max(1, round(width * S)))

    def text(self, centre, s, size, fill):
        x, y = self.p(*centre)
        self.draw.text((x, y), s, font=font(size), fill=fill, anchor="mm")

    def radial(self, centre, angle, r0, r1, fill, width):
        # angle in degrees clockwise from 12 o'clock
        a = math.radians(angle)
        dx, dy = math.sin(a), -math.cos(a)
        cx, cy = centre
        self.line((cx + dx * r0, cy + dy * r0), (cx + dx * r1, cy + dy * r1), fill, width)

    def rgba(self):
        return self.image.resize((self.w, self.h), Image.BOX)


def at_angle(centre, angle, r):
    a = math.radians(angle)
    return (centre[0] + math.sin(a) * r, centre[1] - math.cos(a) * r)


# ---------------------------------------------------------------------------
# The layers.

def draw_face():
    c = Canvas(W, H)
    c.circle(MAIN, FACE_R + 0.5, fill=FACE)
    # Main 12-hour scale: minute ticks, longer hour ticks, numerals.
    for i in range(60):
        if i % 5:
            c.radial(MAIN, i * 6, 86, 90.5, MARK_DIM, 1.0)
        else:
            c.radial(MAIN, i * 6, 84.5, 90.5, MARK, 2.2)
    for hour in range(1, 13):
        # 12 and 6 sit further out, clear of the sub-dials.
        c.text(at_angle(MAIN, hour * 30, 79 if hour in (6, 12) else 76), str(hour), 11, MARK)
    # Upper sub-dial: 12-hour scale of elapsed hours; the 6 gives way to the
    # state window.
    c.circle(UPPER, SUB_R + 0.5, fill=SUB_FACE, outline=MARK_DIM, width=1.0)
    for i in range(60):
        if i % 5:
            c.radial(UPPER, i * 6, 27, 29.5, MARK_DIM, 0.7)
        else:
            c.radial(UPPER, i * 6, 24.5, 29.5, MARK, 1.4)
    for hour in range(1, 13):
        if hour != 6:
            c.text(at_angle(UPPER, hour * 30, 19.5), str(hour), 7, MARK)
    # The window's frame; the window itself is the icon above this layer.
    x, y, w, h = WINDOW
    c.rect(x - 1, y - 1, w + 2, h + 2, fill=MARK_DIM)
    c.rect(x, y, w, h, fill=FACE)
    # Lower sub-dial: 60 divisions, numbered 0 to 55 in fives.
    c.circle(LOWER, SUB_R + 0.5, fill=SUB_FACE, outline=MARK_DIM, width=1.0)
    for i in range(60):
        if i % 5:
            c.radial(LOWER, i * 6, 27, 29.5, MARK_DIM, 0.7)
        else:
            c.radial(LOWER, i * 6, 24.5, 29.5, MARK, 1.4)
    for i in range(12):
        c.text(at_angle(LOWER, i * 30, 19.5), str(i * 5), 7, MARK)
    # Maker's mark between the sub-dials and the 9 and 3.
    c.text((72, 102), "KARVO", 5, MARK_DIM)
    return c.rgba()


def draw_window(left, right):
    c = Canvas(12, 11)
    c.rect(0, 0, 6, 11, fill=left)
    c.rect(6, 0, 6, 11, fill=right)
    return c.rgba()


def draw_case_and_bezel(c):
    # Square case with rounded corners, screws, then the ring and buttons.
    c.draw.rounded_rectangle([2 * S, 0, (W - 2) * S - 1, H * S - 1], radius=22 * S, fill=CASE)
    for centre in ((16, 14), (201, 14)):
        c.circle(centre, 5, fill=(40, 41, 44, 255))
        c.circle(centre, 4, fill=(120, 122, 126, 255))
        c.radial(centre, 45, -3.5, 3.5, (40, 41, 44, 255), 1.2)
    # Ring: shaded bands from the outer edge in.
    for r, shade in ((BEZEL_R, 70), (BEZEL_R - 1.5, 150), (BEZEL_R - 3, 185), (BEZEL_R - 5, 160),
                     (BEZEL_R - 7, 110), (FACE_R + 0.5, 60)):
        c.circle(MAIN, r + 0.5, fill=(shade, shade + 2, shade + 6, 255))
    # Buttons over the ring: red at lower left, grey at lower right.
    for centre, body, light in ((RED_BUTTON, (176, 28, 24, 255), (236, 120, 100, 255)),
                                (GREY_BUTTON, (156, 158, 162, 255), (222, 224, 228, 255))):
        c.circle(centre, BUTTON_R + 1.5, fill=(30, 30, 32, 255))
        c.circle(centre, BUTTON_R, fill=body)
        c.circle((centre[0] - 3, centre[1] - 3), 4, fill=light)
        c.circle(centre, BUTTON_R, outline=(20, 20, 20, 255), width=1.0)


def draw_bezel():
    c = Canvas(W, H)
    draw_case_and_bezel(c)
    # Clear the face so that everything below shows through.
    c.circle(MAIN, FACE_R + 0.5, fill=(0, 0, 0, 0))
    return c.rgba()


def draw_sub_short():     # 26 x 8, pivot (0, 4)
    c = Canvas(26, 8)
    c.polygon([(-0.5, 1.5), (18, 2.2), (25.5, 4), (18, 5.8), (-0.5, 6.5)], HAND)
    return c.rgba()


def draw_sub_long():      # 36 x 8, pivot (4, 4)
    c = Canvas(36, 8)
    c.polygon([(0, 3), (30, 3.3), (35.5, 4), (30, 4.7), (0, 5)], HAND)
    c.circle((4, 4), 3.4, fill=HAND)
    return c.rgba()


def draw_hour():          # 75 x 14, pivot (0, 7)
    c = Canvas(75, 14)
    c.polygon([(-0.5, 2.5), (58, 3.2), (74.5, 7), (58, 10.8), (-0.5, 11.5)], HAND)
    c.polygon([(14, 5.6), (56, 5.8), (66, 7), (56, 8.2), (14, 8.4)], LUMINOUS)
    return c.rgba()


def draw_minute():        # 85 x 8, pivot (0, 4)
    c = Canvas(85, 8)
    c.polygon([(-0.5, 1.2), (70, 1.8), (84.5, 4), (70, 6.2), (-0.5, 6.8)], HAND)
    c.polygon([(14, 3.2), (68, 3.3), (76, 4), (68, 4.7), (14, 4.8)], LUMINOUS)
    return c.rgba()


def draw_second():        # 85 x 10, pivot (5, 5)
    c = Canvas(85, 10)
    c.polygon([(-0.5, 3.6), (84.5, 4.4), (84.5, 5.6), (-0.5, 6.4)], SECOND)
    c.circle((5, 5), 4.4, fill=SECOND)
    c.circle((5, 5), 1.6, fill=(60, 20, 12, 255))
    return c.rgba()


# ---------------------------------------------------------------------------
# Output.

def palettised(rgba):
    """8-bit image: index 0 black for uncovered pixels, 1..255 for the rest."""
    alpha = rgba.getchannel("A").point(lambda a: 255 if a >= 128 else 0)
    # Keep opaque colours away from black, so none can merge into index 0.
    rgb = rgba.convert("RGB").point(lambda v: max(v, 12))
    filler = Image.new("RGB", rgba.size, rgb.getpixel(next(
        ((x, y) for y in range(rgba.height) for x in range(rgba.width) if alpha.getpixel((x, y))),
        (0, 0))))
    rgb = Image.composite(rgb, filler, alpha)
    q = rgb.quantize(colors=255, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    used = len(q.getcolors(256))
    palette = [0, 0, 0] + q.getpalette()[: used * 3]
    palette += [0, 0, 0] * (256 - len(palette) // 3)
    indices = Image.frombytes("L", rgba.size, q.tobytes()).point(lambda i: min(i + 1, 255))
    indices = Image.composite(indices, Image.new("L", rgba.size, 0), alpha)
    out = Image.frombytes("P", rgba.size, indices.tobytes())
    out.putpalette(palette)
    return out


def place_hand(base, hand, pivot, position, angle):
    """Draws a hand on base as the host would: pivot on position, turned by
    angle degrees clockwise from pointing right."""
    layer = Image.new("RGBA", base.size, (0, 0, 0, 0))
    layer.paste(hand, (position[0] - pivot[0], position[1] - pivot[1]))
    layer = layer.rotate(-angle, resample=Image.BICUBIC, center=(position[0] + 0.5, position[1] + 0.5))
    return Image.alpha_composite(base, layer)


def main():
    preview = sys.argv[2] if len(sys.argv) > 2 and sys.argv[1] == "--preview" else None
    face = draw_face()
    bezel = draw_bezel()
    hands = {
        4128: draw_sub_short(),
        4144: draw_sub_long(),
        4160: draw_hour(),
        4176: draw_minute(),
        4192: draw_second(),
    }
    windows = {
        4112: draw_window(LIGHT, LIGHT),
        4113: draw_window(LIGHT, DARK),
        4114: draw_window(DARK, DARK),
    }

    # 4096: the clock as the panel shows it, at 10:08:36 with both
    # stopwatches at rest.
    whole = Canvas(W, H)
    draw_case_and_bezel(whole)
    clock = Image.alpha_composite(whole.rgba(), face)
    clock.alpha_composite(windows[4112], (WINDOW[0], WINDOW[1]))
    for image_id, pivot, position, angle in (
            (4128, (0, 4), LOWER, -90), (4144, (4, 4), LOWER, -90),
            (4128, (0, 4), UPPER, -90), (4144, (4, 4), UPPER, -90),
            (4160, (0, 7), MAIN, (10 + 8 / 60) * 30 - 90), (4176, (0, 4), MAIN, 8.6 * 6 - 90),
            (4192, (5, 5), MAIN, 36 * 6 - 90)):
        clock = place_hand(clock, hands[image_id], pivot, position, angle)
    clock = Image.alpha_composite(clock, bezel)

    images = {4096: clock, 4101: face, 4197: bezel}
    images.update(hands)
    images.update(windows)
    os.makedirs(OUT_DIR, exist_ok=True)
    for image_id, image in sorted(images.items()):
        palettised(image).save(os.path.join(OUT_DIR, "clock_%d.bmp" % image_id))
    if preview:
        clock.resize((W * 3, H * 3), Image.NEAREST).save(preview)


if __name__ == "__main__":
    main()
