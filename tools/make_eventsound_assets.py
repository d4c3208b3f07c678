#!/usr/bin/python3
"""Makes the artwork of the Orvane module: its three black bitmaps, the
twelve WAV files it carries as SOUND resources, and the eight sounds that
"Vel-Sound" plays from the simulator's Sound folder.

Run from anywhere: /usr/bin/python3 tools/make_eventsound_assets.py
The outputs are committed; the build does not run this.
"""
import math
import os
import struct

from PIL import Image

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "eventsound")
BITMAPS = os.path.join(ROOT, "bitmaps")
SOUND_RESOURCES = os.path.join(ROOT, "sound_resources")
SOUND = os.path.join(ROOT, "sound")


class Noise:
    """A small LCG, so that every run writes the same bytes."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def wav_bytes(samples, rate, bits):
    """A complete RIFF WAVE file: PCM, one channel. samples are -1..1."""
    if bits == 16:
        data = b"".join(struct.pack("<h", max(-32767, min(32767, round(s * 32767)))) for s in samples)
    else:
        data = bytes(max(0, min(255, 128 + round(s * 127))) for s in samples)
    block = bits // 8
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def click(count, rate, seed, pitch):
    """A switch click: a noise burst with a short knock under it."""
    noise = Noise(seed)
    out = []
    for i in range(count):
        t = i / rate
        burst = noise.next() * math.exp(-t * 180.0)
        knock = math.sin(2 * math.pi * pitch * t) * math.exp(-t * 40.0)
        out.append(0.55 * burst + 0.4 * knock)
    return fade_out(out, rate)


def chime(count, rate, base, partials=(1.0, 2.01, 2.98), decay=3.5):
    """A struck chime: a few partials dying away, quickest the highest."""
    out = []
    for i in range(count):
        t = i / rate
        s = 0.0
        for n, ratio in enumerate(partials):
            s += math.sin(2 * math.pi * base * ratio * t) * math.exp(-t * decay * (1 + n)) / (1 + n)
        attack = min(1.0, t * 400.0)
        out.append(0.55 * attack * s)
    return fade_out(out, rate)


def fade_out(samples, rate):
    """Ends every sound on silence, without a tick."""
    tail = min(len(samples), int(rate * 0.02))
    for k in range(tail):
        samples[len(samples) - 1 - k] *= k / tail
    return samples


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def bitmaps():
    os.makedirs(BITMAPS, exist_ok=True)
    for image_id in (4352, 4353, 4354):
        Image.new("RGB", (29, 29), (0, 0, 0)).save(os.path.join(BITMAPS, f"vel_sound_{image_id}.bmp"))


# The SOUND resources: name, sample bits, rate, data bytes.
RESOURCES = [
    (1, 16, 11025, 9744),
    (2, 8, 22050, 34400),
    (3, 8, 22050, 38528),
    (4, 8, 22050, 28896),
    (5, 8, 22050, 28896),
    (6, 8, 22050, 33024),
    (7, 8, 22050, 31648),
    (8, 8, 22050, 35776),
    (9, 8, 22050, 37152),
    (10, 8, 22050, 30272),
    (11, 8, 22050, 34400),
]

# Chime pitches of resources 2 to 11.
CHIME_BASES = [523.25, 659.25, 587.33, 698.46, 783.99, 880.0, 493.88, 440.0, 392.0, 622.25]


def resources():
    os.makedirs(SOUND_RESOURCES, exist_ok=True)
    for number, bits, rate, size in RESOURCES:
        count = size // (bits // 8)
        if number == 1:
            samples = click(count, rate, seed=1, pitch=900.0)
        else:
            samples = chime(count, rate, CHIME_BASES[number - 2])
        data = wav_bytes(samples, rate, bits)
        write(os.path.join(SOUND_RESOURCES, f"outer{number}.wav"), data)
        if number == 1:
            # The twelfth resource is the first one again, byte for byte.
            write(os.path.join(SOUND_RESOURCES, "outer12.wav"), data)


def played_sounds():
    # Each pair shares a key event; its first sound is a click, its second a
    # two-note chime, pitched up from pair to pair.
    rate = 22050
    for pair in range(4):
        write(os.path.join(SOUND, f"qdx{2 * pair + 1}.wav"),
              wav_bytes(click(int(rate * 0.25), rate, seed=11 + pair, pitch=700.0 + 150.0 * pair), rate, 16))
        base = 587.33 * (2 ** (pair * 2 / 12))
        first = chime(int(rate * 0.3), rate, base, decay=6.0)
        second = chime(int(rate * 0.5), rate, base * 1.26, decay=4.0)
        write(os.path.join(SOUND, f"qdx{2 * pair + 2}.wav"), wav_bytes(first + second, rate, 16))


if __name__ == "__main__":
    bitmaps()
    resources()
    played_sounds()
