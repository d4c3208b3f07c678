#!/usr/bin/python3
"""Synthesises the four APU sounds into apu/sound/ZK8_N1/.

    /usr/bin/python3 tools/make_apu_sounds.py

16-bit PCM, mono, 22050 Hz. Plain Python (no numpy); a fixed random seed
keeps the output the same from run to run.

- Hol_VSU.wav   cold crank: starter motor and air, no light-up; played once.
- VSU_Strt.wav  start: light-up roar and a rising turbine whine; replayed
                whenever it ends during a run-up, so it starts and ends softly.
- VSU_Act.wav   running: steady whine, looped. Every tone and modulation
                completes whole cycles in the loop and the noise is filtered
                circularly, so the end joins the start without a click.
- VSU_Shut.wav  spool-down: the run whine falling and fading out.
"""

import math
import os
import random
import struct
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "apu", "sound", "ZK8_N1")
RATE = 22050
PEAK = 0.70  # of full scale, leaves head room for the mixer
TWO_PI = 2.0 * math.pi


class Biquad:
    """Band-pass / low-pass section (RBJ cookbook), run sample by sample."""

    def __init__(self, kind, freq, q):
        w = TWO_PI * freq / RATE
        alpha = math.sin(w) / (2.0 * q)
        cosw = math.cos(w)
        if kind == "band":
            b0, b1, b2 = alpha, 0.0, -alpha
        elif kind == "low":
            b0, b1, b2 = (1 - cosw) / 2, 1 - cosw, (1 - cosw) / 2
        else:
            raise ValueError(kind)
        a0, a1, a2 = 1 + alpha, -2 * cosw, 1 - alpha
        self.c = (b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0)
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def run(self, samples):
        b0, b1, b2, a1, a2 = self.c
        x1, x2, y1, y2 = self.x1, self.x2, self.y1, self.y2
        out = []
        for x in samples:
            y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
            x2, x1, y2, y1 = x1, x, y1, y
            out.append(y)
        self.x1, self.x2, self.y1, self.y2 = x1, x2, y1, y2
        return out


def noise(n, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def filtered(samples, kind, freq, q, circular=False):
    f = Biquad(kind, freq, q)
    if circular:
        # Settle the filter on the whole buffer first, so that the kept pass
        # starts in the state in which it will end.
        f.run(samples)
    return f.run(samples)


def tone(freqs, partials):
    """Sum of harmonics over a per-sample frequency track.

    partials: (harmonic number, level) pairs.
    """
    out = []
    phase = 0.0
    for f in freqs:
        phase += TWO_PI * f / RATE
        out.append(sum(level * math.sin(k * phase) for k, level in partials))
    return out


def envelope(n, attack, release):
    a = max(1, int(attack * RATE))
    r = max(1, int(release * RATE))
    out = []
    for i in range(n):
        g = 1.0
        if i < a:
            g = 0.5 - 0.5 * math.cos(math.pi * i / a)
        if i >= n - r:
            g *= 0.5 - 0.5 * math.cos(math.pi * (n - 1 - i) / r)
        out.append(g)
    return out


def mix(*tracks):
    return [sum(v) for v in zip(*tracks)]


def scale(track, gains):
    return [v * g for v, g in zip(track, gains)]


def approach(n, start, end, tau):
    """Exponential approach from start to end with time constant tau (s)."""
    return [end + (start - end) * math.exp(-i / RATE / tau) for i in range(n)]


def normalise(track):
    peak = max(abs(v) for v in track)
    return [v * PEAK / peak for v in track]


def write(name, track):
    os.makedirs(OUT, exist_ok=True)
    frames = b"".join(struct.pack("<h", int(round(v * 32767))) for v in normalise(track))
    with wave.open(os.path.join(OUT, name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def cold_crank(rng):
    n = int(8.0 * RATE)
    speed = approach(n, 0.05, 1.0, 1.8)  # fraction of crank speed
    motor = tone([40 + 260 * s for s in speed], [(1, 0.5), (2, 0.3), (3, 0.15), (6, 0.08)])
    gears = tone([300 + 1100 * s for s in speed], [(1, 0.25), (2, 0.08)])
    air = filtered(noise(n, rng), "band", 900, 0.7)
    air = scale(air, [0.3 + 1.2 * s for s in speed])
    body = mix(scale(motor, [0.4 + 0.6 * s for s in speed]), scale(gears, speed), air)
    return scale(body, envelope(n, 0.08, 0.7))


def start(rng):
    n = int(6.0 * RATE)
    speed = approach(n, 0.15, 0.8, 3.5)
    whine = tone([2750 * s for s in speed], [(1, 0.35), (2, 0.08)])
    shaft = tone([460 * s for s in speed], [(1, 0.25), (2, 0.12), (3, 0.06)])
    # Light-up: a roar that swells in the first second and settles.
    roar = filtered(noise(n, rng), "low", 700, 0.6)
    roar_gain = [0.6 + 1.2 * math.exp(-((i / RATE - 0.8) ** 2) / 0.3) for i in range(n)]
    hiss = filtered(noise(n, rng), "band", 3500, 0.8)
    body = mix(whine, shaft, scale(roar, roar_gain), scale(hiss, [0.25 * s for s in speed]))
    return scale(body, envelope(n, 0.15, 0.35))


RUN_SECONDS = 4  # the loop; tones are multiples of 1/RUN_SECONDS Hz


def run_loop(rng):
    n = RUN_SECONDS * RATE
    t = [i / RATE for i in range(n)]
    whine = [0.32 * math.sin(TWO_PI * 2200.0 * x) + 0.16 * math.sin(TWO_PI * 2203.0 * x)
             + 0.06 * math.sin(TWO_PI * 4400.0 * x) for x in t]
    shaft = [0.20 * math.sin(TWO_PI * 366.75 * x) + 0.10 * math.sin(TWO_PI * 733.5 * x) for x in t]
    roar = filtered(noise(n, rng), "low", 600, 0.6, circular=True)
    hiss = filtered(noise(n, rng), "band", 3200, 0.9, circular=True)
    flutter = [1.0 + 0.06 * math.sin(TWO_PI * 1.5 * x) + 0.03 * math.sin(TWO_PI * 4.25 * x) for x in t]
    body = mix(whine, shaft, scale(roar, [0.9] * n), scale(hiss, [0.35] * n))
    return scale(body, flutter)


def shutdown(rng):
    n = int(9.0 * RATE)
    speed = approach(n, 1.0, 0.0, 2.6)
    whine = tone([2200 * s for s in speed], [(1, 0.32), (2, 0.06)])
    shaft = tone([366.75 * s for s in speed], [(1, 0.2), (2, 0.1)])
    roar = filtered(noise(n, rng), "low", 600, 0.6)
    hiss = filtered(noise(n, rng), "band", 2500, 0.8)
    body = mix(scale(whine, speed), scale(shaft, [math.sqrt(s) for s in speed]),
               scale(roar, [0.9 * s * s for s in speed]), scale(hiss, [0.35 * s for s in speed]))
    return scale(body, envelope(n, 0.02, 1.5))


def main():
    rng = random.Random(8705)
    write("Hol_VSU.wav", cold_crank(rng))
    write("VSU_Strt.wav", start(rng))
    write("VSU_Act.wav", run_loop(rng))
    write("VSU_Shut.wav", shutdown(rng))


if __name__ == "__main__":
    main()
