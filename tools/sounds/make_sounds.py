#!/usr/bin/env python3
"""Synthesizes the game's sound effects into assets/sounds/*.wav: mono, 16-bit, 22050 Hz.

Every clip is built here from oscillators, noise, envelopes and filters (dsp.py) with fixed
seeds, so a run rewrites the committed files byte for byte. Python's standard library only.

    tools/sounds/make_sounds.py                 # all clips into assets/sounds
    tools/sounds/make_sounds.py --out DIR horn  # some clips elsewhere
"""
import argparse
import math
import os
import random
import sys
import wave

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from dsp import (RATE, TAU, add, add_wrapped, ar_env, biquad, decay_env, fade_edges, frames, harmonic,  # noqa: E402
                 highpass1, lowpass1, mul, noise, normalize, pad_to, phase_of, ring, ring_filter, saw, scale,
                 soft_saturate, track)

# ---------------------------------------------------------------------------------------------
# The bus's diesel engine: every cylinder firing is a short burst that rings the exhaust's
# resonances; the firing rate sets the pitch. Six cylinders with slightly unequal strength and
# timing keep it from sounding like a pure buzz.

IDLE_FIRING_HZ = 42  # 22050 / 42 = 525 frames, so a one-second loop holds exactly 42 firings
CYLINDER_GAIN = [1.0, 0.84, 0.93, 0.78, 0.95, 0.87]
CYLINDER_SHIFT = [0, 5, -3, 4, -6, 2]  # frames early or late
# (Hz, decay s, amplitude): the pipe's low boom, then the mid-range bark a phone speaker can play.
EXHAUST_MODES = [(105.0, 0.020, 0.8), (250.0, 0.012, 0.8), (610.0, 0.007, 0.65), (1350.0, 0.003, 0.3)]
HUM = (0.12, 0.07)  # the block's fundamental and octave, relative to one firing


def firing_template():
    n = frames(0.07)
    out = [0.0] * n
    for freq, decay, amp in EXHAUST_MODES:
        for i, v in enumerate(ring(freq, decay, 0.07, attack=0.0007)):
            out[i] += amp * v
    return out


def firing(template, rng, gain, grit=0.35):
    """One firing: the exhaust ring, a puff of noise that differs every time and the diesel's
    knock."""
    puff = lowpass1(noise(frames(0.03), rng), 2200.0)
    puff = mul(puff, decay_env(len(puff), 0.004, attack=0.0003))
    knock = biquad(noise(frames(0.01), rng), "bandpass", 2600.0, q=1.5)
    knock = mul(knock, decay_env(len(knock), 0.0012, attack=0.0002))
    out = [v * gain for v in template]
    for i, v in enumerate(puff):
        out[i] += grit * gain * v
    for i, v in enumerate(knock):
        out[i] += 0.5 * gain * v
    return out


def engine_loop(rng):
    n = RATE  # one second, loops seamlessly
    out = [0.0] * n
    template = firing_template()
    period = RATE // IDLE_FIRING_HZ
    for k in range(IDLE_FIRING_HZ):
        c = k % 6
        add_wrapped(out, firing(template, rng, CYLINDER_GAIN[c]), k * period + CYLINDER_SHIFT[c])
    # Body of the block (felt more than heard on a phone) and a faint gear whine from the box.
    for i in range(n):
        t = i / RATE
        out[i] += HUM[0] * math.sin(TAU * 42 * t) + HUM[1] * math.sin(TAU * 84 * t + 0.7) + 0.012 * math.sin(TAU * 735 * t)
    out = ring_filter(out, lambda x: lowpass1(x, 4500.0))
    out = ring_filter(out, lambda x: highpass1(x, 30.0))
    return normalize(out, -6.0)


def engine_run(rng, rate_track, gain_track, grit=0.35):
    """Firings at a varying rate (Hz per frame) and strength; the block's hum follows the rate."""
    n = len(rate_track)
    out = [0.0] * (n + frames(0.08))
    template = firing_template()
    phase = 0.0
    k = 0
    for i in range(n):
        phase += rate_track[i] / RATE
        if phase >= 1.0:
            phase -= 1.0
            g = gain_track[i] * CYLINDER_GAIN[k % 6]
            if g > 0.001:
                add(out, firing(template, rng, g, grit), at=i / RATE)
            k += 1
    hum_phase = phase_of(rate_track)
    for i in range(n):
        out[i] += gain_track[i] * (HUM[0] * math.sin(hum_phase[i]) + HUM[1] * math.sin(2 * hum_phase[i] + 0.7))
    return highpass1(lowpass1(out, 4500.0), 30.0)


def key_click(rng):
    """The ignition key turning in its lock."""
    out = mul(highpass1(noise(frames(0.015), rng), 1500.0), decay_env(frames(0.015), 0.0015))
    add(out, ring(2600.0, 0.004, 0.02), gain=0.4)
    add(out, ring(3900.0, 0.002, 0.01), at=0.012, gain=0.25)
    return out


def starter(rng, seconds, crank_hz, strength=1.0):
    """The starter motor: a whine that sags on every compression, and the chug of the cylinders."""
    n = frames(seconds)
    comp_phase = phase_of([crank_hz] * n)
    whine_f = [170.0 * (1.0 - 0.12 * (0.5 + 0.5 * math.sin(p))) for p in comp_phase]
    whine = biquad(saw(whine_f, tilt=1.1), "bandpass", 900.0, q=0.8)
    whine = [w * 0.5 for w in whine]
    out = whine + [0.0] * frames(0.1)
    t = 0.0
    while t < seconds - 0.02:
        chug = mul(lowpass1(noise(frames(0.06), rng), 700.0), decay_env(frames(0.06), 0.018, attack=0.004))
        add(chug, ring(90.0, 0.03, 0.06, attack=0.003), gain=0.8)
        add(out, chug, at=t, gain=1.2 * strength * rng.uniform(0.85, 1.0))
        t += (1.0 / crank_hz) * rng.uniform(0.93, 1.07)
    env = ar_env(len(out), 0.03, 0.05)
    return [v * e * strength for v, e in zip(out, env)]


def engine_start(rng):
    total = 1.45
    out = key_click(rng)
    add(out, starter(rng, 0.62, 9.0), at=0.06, gain=0.55)
    n = frames(total - 0.62)
    # Catches, flares up, settles to idle and fades under the running engine loop.
    rate = track([(0.0, 14.0), (0.12, 58.0), (0.30, 50.0), (0.55, IDLE_FIRING_HZ)], n)
    gain = track([(0.0, 0.5), (0.10, 1.0), (0.45, 0.8), (0.83, 0.0)], n)
    add(out, engine_run(rng, rate, gain), at=0.62)
    return fade_edges(normalize(pad_to(out, total), -3.0))


def engine_off(rng):
    total = 1.1
    out = key_click(rng)
    n = frames(0.9)
    rate = track([(0.0, IDLE_FIRING_HZ), (0.25, 24.0), (0.6, 11.0), (0.9, 6.0)], n)
    gain = track([(0.0, 0.85), (0.4, 0.6), (0.75, 0.25), (0.9, 0.0)], n)
    add(out, engine_run(rng, rate, gain, grit=0.5), at=0.03)
    # The engine rocks on its mounts as it stops.
    thud = ring(68.0, 0.05, 0.2, attack=0.004)
    add(thud, mul(lowpass1(noise(frames(0.12), rng), 400.0), decay_env(frames(0.12), 0.03)), gain=0.5)
    add(out, thud, at=0.86, gain=0.6)
    return fade_edges(normalize(pad_to(out, total), -4.0))


def engine_refused(rng):
    """Key turned, the starter tries twice and gives up: no catch."""
    total = 0.8
    out = key_click(rng)
    add(out, starter(rng, 0.22, 7.0, strength=0.8), at=0.07)
    add(out, starter(rng, 0.18, 5.5, strength=0.6), at=0.38)
    # Solenoid clack as it lets go.
    add(out, ring(1900.0, 0.004, 0.02), at=0.6, gain=0.3)
    add(out, ring(700.0, 0.01, 0.04), at=0.6, gain=0.3)
    return fade_edges(normalize(pad_to(out, total), -4.0))


# ---------------------------------------------------------------------------------------------
# Controls and dashboard.

def clack(rng, seconds, bright_hz, low_hz, decay):
    """A mechanical click: a burst of bright noise over two struck modes."""
    n = frames(seconds)
    out = mul(biquad(noise(n, rng), "bandpass", bright_hz, q=2.0), decay_env(n, decay * 0.5, attack=0.0002))
    add(out, ring(bright_hz * 1.37, decay, seconds), gain=0.5)
    add(out, ring(low_hz, decay * 2.0, seconds), gain=0.6)
    return out


def gear(rng):
    total = 0.3
    out = ring(95.0, 0.035, 0.2, attack=0.002)
    add(out, ring(190.0, 0.018, 0.1, attack=0.002), gain=0.5)
    add(out, clack(rng, 0.08, 2500.0, 620.0, 0.012), gain=0.9)
    add(out, clack(rng, 0.06, 3100.0, 800.0, 0.008), at=0.065, gain=0.45)  # the detent
    return fade_edges(normalize(pad_to(out, total), -4.0))


def ui_click(rng, bright_hz, body_hz, decay, total):
    out = mul(highpass1(noise(frames(0.004), rng), 2000.0), decay_env(frames(0.004), 0.0006, attack=0.0001))
    add(out, ring(bright_hz, decay, total, attack=0.0002), gain=0.7)
    add(out, ring(body_hz, decay * 1.8, total, attack=0.0004), gain=0.5)
    return pad_to(out, total)


def click(rng):
    return fade_edges(normalize(ui_click(rng, 1700.0, 650.0, 0.007, 0.08), -6.0), 0.0005, 0.01)


def tiny_click(rng):
    return fade_edges(normalize(ui_click(rng, 3200.0, 1500.0, 0.003, 0.05), -9.0), 0.0005, 0.01)


def mid_click(rng):
    return fade_edges(normalize(ui_click(rng, 1100.0, 420.0, 0.012, 0.1), -6.0), 0.0005, 0.01)


def indicator(rng):
    """The flasher relay's tick."""
    total = 0.12
    out = clack(rng, total, 2100.0, 560.0, 0.006)
    add(out, ring(4300.0, 0.002, 0.02), gain=0.3)
    return fade_edges(normalize(pad_to(out, total), -9.0), 0.0005, 0.01)


def reverse_beep(rng):
    """One beep of the reversing alarm (the game repeats it every 1.2 s)."""
    total = 0.55
    n = frames(0.46)
    f = [1100.0] * n
    tone = harmonic(f, lambda k: (1.0 / k) if k % 2 else 0.0, max_k=9)  # hollow, square-ish
    tone = biquad(tone, "peak", 2200.0, q=1.0, gain_db=-6.0)
    tone = mul(tone, ar_env(n, 0.008, 0.015))
    return fade_edges(normalize(pad_to(tone, total), -10.0))


def horn(rng):
    """Two-tone electric horn, a major third apart, brassy from a horn-throat resonance."""
    total = 0.9
    n = frames(0.86)
    bend = track([(0.0, 0.965), (0.035, 1.0)], n)
    vib = [1.0 + 0.003 * math.sin(TAU * 5.5 * i / RATE) for i in range(n)]
    out = [0.0] * n
    for base, gain in ((349.2, 1.0), (440.0, 0.85)):
        f = [base * b * v for b, v in zip(bend, vib)]
        tone = saw(f, tilt=0.9)
        for i, v in enumerate(tone):
            out[i] += gain * v
    out = biquad(out, "peak", 1800.0, q=1.2, gain_db=9.0)
    out = biquad(out, "lowpass", 4800.0, q=0.7)
    out = normalize(out, 0.0)
    out = soft_saturate(out, 1.6)
    out = mul(out, ar_env(n, 0.02, 0.08))
    return fade_edges(normalize(pad_to(out, total), -3.0))


# ---------------------------------------------------------------------------------------------
# Passengers: a glottal pulse through the formants of an open "ah", pitch and breath shaped by
# hand.

AH_FORMANTS = [(950.0, 1.0, 6.0), (1450.0, 0.55, 8.0), (2900.0, 0.28, 10.0), (3900.0, 0.12, 12.0)]


def voice(rng, pitch, amp, breath=0.12, formants=AH_FORMANTS, jitter=0.01):
    n = len(pitch)
    wobble = lowpass1(noise(n, rng), 12.0)
    wobble_peak = max(1e-9, max(abs(w) for w in wobble))
    f = [p * (1.0 + jitter * w / wobble_peak) for p, w in zip(pitch, wobble)]
    source = saw(f, tilt=1.25, max_k=40)
    air = highpass1(noise(n, rng), 1500.0)
    src = [s + breath * a for s, a in zip(source, air)]
    out = [0.0] * n
    for centre, gain, q in formants:
        band = biquad(src, "bandpass", centre, q=q)
        for i, v in enumerate(band):
            out[i] += gain * v
    return mul(out, amp)


def vibrato(pitch, rate_hz, depth, start):
    return [p * (1.0 + depth * min(1.0, max(0.0, (i / RATE - start) * 4.0)) * math.sin(TAU * rate_hz * i / RATE))
            for i, p in enumerate(pitch)]


def scream_small(rng):
    """A startled "ah!"."""
    total = 0.55
    n = frames(0.52)
    pitch = track([(0.0, 430.0), (0.06, 640.0), (0.2, 600.0), (0.52, 470.0)], n)
    amp = track([(0.0, 0.0), (0.025, 1.0), (0.2, 0.8), (0.52, 0.0)], n)
    out = voice(rng, pitch, amp, breath=0.18)
    return fade_edges(normalize(pad_to(out, total), -3.0))


def scream_large(rng):
    """A long scream of two passengers, the second joining a moment later."""
    total = 1.45
    n = frames(1.4)
    p1 = vibrato(track([(0.0, 560.0), (0.1, 820.0), (1.0, 790.0), (1.4, 600.0)], n), 6.5, 0.025, 0.25)
    a1 = track([(0.0, 0.0), (0.05, 1.0), (1.0, 0.85), (1.4, 0.0)], n)
    high = [(1100.0, 1.0, 6.0), (1600.0, 0.6, 8.0), (3000.0, 0.3, 10.0), (4100.0, 0.12, 12.0)]
    out = voice(rng, p1, a1, breath=0.15, formants=high, jitter=0.015)
    m = frames(1.28)
    p2 = vibrato(track([(0.0, 470.0), (0.1, 660.0), (0.9, 640.0), (1.28, 480.0)], m), 5.8, 0.03, 0.2)
    a2 = track([(0.0, 0.0), (0.06, 0.7), (0.9, 0.6), (1.28, 0.0)], m)
    add(out, voice(rng, p2, a2, breath=0.2, jitter=0.02), at=0.12)
    return fade_edges(normalize(pad_to(out, total), -3.0))


# ---------------------------------------------------------------------------------------------
# Money, missions and the fuel pump.

def bell(freq, seconds, partials):
    out = [0.0] * frames(seconds)
    for ratio, amp, decay in partials:
        if freq * ratio < 0.45 * RATE:
            add(out, ring(freq * ratio, decay, seconds, attack=0.0008), gain=amp)
    return out


def cash(rng):
    """Cash register: the lever's clatter, the drawer's thunk and the bell."""
    total = 0.9
    out = [0.0] * frames(total)
    for t, g in ((0.0, 0.5), (0.028, 0.35), (0.052, 0.45)):
        add(out, clack(rng, 0.05, 3300.0, 900.0, 0.006), at=t, gain=g)
    drawer = ring(125.0, 0.03, 0.15, attack=0.003)
    add(drawer, mul(lowpass1(noise(frames(0.08), rng), 900.0), decay_env(frames(0.08), 0.015)), gain=0.6)
    add(out, drawer, at=0.08, gain=0.6)
    ding = bell(1568.0, 0.78, [(1.0, 1.0, 0.32), (2.0, 0.45, 0.2), (2.76, 0.35, 0.14), (3.8, 0.2, 0.09), (5.4, 0.1, 0.05)])
    add(out, ding, at=0.11, gain=0.9)
    for _ in range(5):  # coins settling in the tray
        t = rng.uniform(0.16, 0.45)
        add(out, bell(rng.uniform(3800.0, 5200.0), 0.08, [(1.0, 1.0, 0.015), (1.52, 0.5, 0.01)]), at=t,
            gain=rng.uniform(0.08, 0.16))
    return fade_edges(normalize(pad_to(out, total), -4.0))


def checkpoint(rng):
    """A bright rising chime: E, G sharp, B."""
    total = 0.7
    out = [0.0] * frames(total)
    notes = ((1318.5, 0.0, 0.8), (1661.2, 0.07, 0.85), (1975.5, 0.14, 1.0))
    for freq, t, g in notes:
        add(out, bell(freq, total - t, [(1.0, 1.0, 0.22), (2.0, 0.25, 0.12), (3.0, 0.08, 0.06)]), at=t, gain=g)
    shimmer = mul(biquad(noise(frames(0.3), rng), "bandpass", 7000.0, q=3.0), decay_env(frames(0.3), 0.06, 0.01))
    add(out, shimmer, at=0.14, gain=0.08)
    return fade_edges(normalize(pad_to(out, total), -4.0))


def fail(rng):
    """Four muted brass notes falling a semitone each, the last one long and wavering."""
    total = 1.35
    out = [0.0] * frames(total)
    notes = ((293.7, 0.0, 0.26), (277.2, 0.28, 0.26), (261.6, 0.56, 0.26), (246.9, 0.84, 0.5))
    for i, (freq, t, dur) in enumerate(notes):
        n = frames(dur)
        last = i == len(notes) - 1
        pitch = [freq * (1.0 + (0.012 * math.sin(TAU * 5.0 * k / RATE) if last and k / RATE > 0.1 else 0.0))
                 for k in range(n)]
        tone = saw(pitch, tilt=1.1, max_k=30)
        # The mute opening and closing: a resonant low-pass swept up then back.
        sweep = track([(0.0, 450.0), (dur * 0.35, 1700.0), (dur, 800.0)], n)
        tone = biquad(tone, "lowpass", sweep, q=2.5)
        tone = mul(tone, ar_env(n, 0.025, 0.06 if not last else 0.18))
        add(out, tone, at=t)
    out = soft_saturate(normalize(out, 0.0), 1.2)
    return fade_edges(normalize(out, -7.0))


def fuel_fill(rng):
    """Nozzle click, pump motor, fuel rushing into a tank whose note rises as it fills, and the
    automatic shut-off."""
    total = 1.6
    n = frames(1.45)
    hum_f = [118.0] * n
    hum = saw(hum_f, tilt=1.5, max_k=20)
    hum = mul(lowpass1(hum, 900.0), [0.25 * (1.0 + 0.1 * math.sin(TAU * 3.0 * i / RATE)) for i in range(n)])
    rush_centre = track([(0.0, 380.0), (1.45, 950.0)], n)
    rush = biquad(noise(n, rng), "bandpass", rush_centre, q=2.5)
    swell = lowpass1(noise(n, rng), 6.0)
    swell_peak = max(abs(v) for v in swell)
    rush = [r * (0.8 + 0.4 * s / swell_peak) for r, s in zip(rush, swell)]
    body = [h + 0.9 * r for h, r in zip(hum, rush)]
    body = mul(body, ar_env(n, 0.06, 0.04))
    out = clack(rng, 0.05, 2400.0, 500.0, 0.008)
    out = scale(out, 0.6)
    add(out, body, at=0.04)
    t = 0.1
    while t < 1.4:  # bubbles, higher as the tank fills
        f0 = 320.0 + 600.0 * (t / 1.45) * rng.uniform(0.8, 1.2)
        d = rng.uniform(0.015, 0.035)
        m = frames(d * 3)
        chirp = [f0 * (1.0 + 0.6 * k / m) for k in range(m)]
        bubble = mul([math.sin(p) for p in phase_of(chirp)], decay_env(m, d, attack=0.002))
        add(out, bubble, at=t, gain=rng.uniform(0.05, 0.13))
        t += rng.uniform(0.04, 0.11)
    add(out, clack(rng, 0.08, 1900.0, 300.0, 0.012), at=1.47, gain=0.8)
    return fade_edges(normalize(pad_to(out, total), -6.0))


# ---------------------------------------------------------------------------------------------
# Clip names are those the scenes assign to the sound players' fields.

SOUNDS = {
    "EngineLoop": engine_loop,       # the running engine; the game raises its pitch with speed
    "EngineStart1": engine_start,
    "EngineOff": engine_off,
    "EngineOnOff": engine_refused,   # start refused
    "gear": gear,
    "Click": click,
    "TinyClick": tiny_click,
    "MidClick": mid_click,
    "IndicatorSound": indicator,
    "ReverseSound": reverse_beep,
    "horn": horn,
    "scream1": scream_small,
    "scream2": scream_large,
    "Cash": cash,
    "CheckPoint": checkpoint,
    "FailSound": fail,
    "fuelFill": fuel_fill,
}


def write_wav(path, samples):
    clipped = [max(-1.0, min(1.0, v)) for v in samples]
    data = bytearray()
    for v in clipped:
        data += int(round(v * 32767.0)).to_bytes(2, "little", signed=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(data))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "assets", "sounds"))
    parser.add_argument("names", nargs="*", help="clips to make (default: all)")
    args = parser.parse_args()
    unknown = [n for n in args.names if n not in SOUNDS]
    if unknown:
        parser.error("unknown clip(s): " + ", ".join(unknown) + "; known: " + ", ".join(SOUNDS))
    os.makedirs(args.out, exist_ok=True)
    for name in args.names or SOUNDS:
        # Each clip has its own seed, so changing one sound leaves the others' files unchanged.
        rng = random.Random("kerbside-" + name)
        samples = SOUNDS[name](rng)
        path = os.path.join(args.out, name + ".wav")
        write_wav(path, samples)
        print("%-15s %5.2f s  %s" % (name, len(samples) / RATE, os.path.relpath(path)))


if __name__ == "__main__":
    main()
