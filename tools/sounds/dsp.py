"""Small synthesis kit for the sound generator: oscillators, noise, envelopes, filters and
mixing on plain lists of floats at one fixed rate. Standard library only, deterministic for a
given random.Random."""
import math

RATE = 22050
TAU = 2.0 * math.pi
NYQUIST_GUARD = 0.45 * RATE  # partials above this are left out, so nothing aliases


def frames(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * frames(seconds)


def add(dst, src, at=0.0, gain=1.0):
    """Adds src into dst from time `at` (seconds), growing dst as needed; returns dst."""
    start = frames(at)
    need = start + len(src)
    if len(dst) < need:
        dst.extend([0.0] * (need - len(dst)))
    for i, v in enumerate(src):
        dst[start + i] += v * gain
    return dst


def add_wrapped(dst, src, offset, gain=1.0):
    """Adds src into dst as a ring, so whatever runs past the end continues at the start."""
    n = len(dst)
    for i, v in enumerate(src):
        dst[(offset + i) % n] += v * gain


def scale(x, gain):
    return [v * gain for v in x]


def mul(x, env):
    return [a * b for a, b in zip(x, env)]


def track(points, n):
    """Piecewise-linear curve through (seconds, value) points, held beyond the ends."""
    out = [0.0] * n
    j = 0
    for i in range(n):
        t = i / RATE
        while j + 1 < len(points) and points[j + 1][0] <= t:
            j += 1
        t0, v0 = points[j]
        if j + 1 < len(points):
            t1, v1 = points[j + 1]
            a = 0.0 if t1 <= t0 else min(1.0, max(0.0, (t - t0) / (t1 - t0)))
            out[i] = v0 + (v1 - v0) * a
        else:
            out[i] = v0
    return out


def decay_env(n, decay, attack=0.0005):
    """A fast rise over `attack` seconds and an exponential fall with time constant `decay`."""
    out = [0.0] * n
    for i in range(n):
        t = i / RATE
        out[i] = (1.0 - math.exp(-t / attack)) * math.exp(-t / decay) if attack > 0 else math.exp(-t / decay)
    return out


def ar_env(n, attack, release):
    """Linear attack, flat top, linear release ending exactly at the last frame."""
    a = max(1, frames(attack))
    r = max(1, frames(release))
    out = [1.0] * n
    for i in range(min(a, n)):
        out[i] = i / a
    for i in range(min(r, n)):
        out[n - 1 - i] = min(out[n - 1 - i], i / r)
    return out


def sine(freq, seconds, phase=0.0):
    n = frames(seconds)
    w = TAU * freq / RATE
    return [math.sin(phase + w * i) for i in range(n)]


def ring(freq, decay, seconds, attack=0.0005, phase=0.0):
    """A struck mode: a sine that dies away."""
    env = decay_env(frames(seconds), decay, attack)
    w = TAU * freq / RATE
    return [e * math.sin(phase + w * i) for i, e in enumerate(env)]


def phase_of(freq_track):
    """Running phase in radians for a per-frame frequency."""
    out = [0.0] * len(freq_track)
    p = 0.0
    for i, f in enumerate(freq_track):
        out[i] = p
        p += TAU * f / RATE
        if p > 1e6:
            p = math.fmod(p, TAU)
    return out


def harmonic(freq_track, amps_of_k, max_k=80):
    """Additive tone over a varying pitch; amps_of_k(k) gives partial k's amplitude. Partials that
    would pass the Nyquist guard drop out frame by frame."""
    phase = phase_of(freq_track)
    amps = [amps_of_k(k) for k in range(1, max_k + 1)]
    out = [0.0] * len(freq_track)
    for i, (p, f) in enumerate(zip(phase, freq_track)):
        top = min(max_k, int(NYQUIST_GUARD / max(f, 1.0)))
        s = 0.0
        for k in range(1, top + 1):
            s += amps[k - 1] * math.sin(k * p)
        out[i] = s
    return out


def saw(freq_track, tilt=1.0, max_k=80):
    """Band-limited sawtooth-like tone; a larger tilt makes it darker."""
    return harmonic(freq_track, lambda k: 1.0 / (k ** tilt), max_k)


def noise(n, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def lowpass1(x, fc):
    a = math.exp(-TAU * fc / RATE)
    y = 0.0
    out = [0.0] * len(x)
    for i, v in enumerate(x):
        y = (1.0 - a) * v + a * y
        out[i] = y
    return out


def highpass1(x, fc):
    low = lowpass1(x, fc)
    return [a - b for a, b in zip(x, low)]


def _coefficients(kind, f, q, gain_db=0.0):
    """Biquad coefficients (b0, b1, b2, a1, a2) after the well-known audio EQ cookbook."""
    f = min(max(f, 10.0), 0.49 * RATE)
    w = TAU * f / RATE
    cw, sw = math.cos(w), math.sin(w)
    alpha = sw / (2.0 * q)
    if kind == "lowpass":
        b = ((1 - cw) / 2, 1 - cw, (1 - cw) / 2)
        a = (1 + alpha, -2 * cw, 1 - alpha)
    elif kind == "highpass":
        b = ((1 + cw) / 2, -(1 + cw), (1 + cw) / 2)
        a = (1 + alpha, -2 * cw, 1 - alpha)
    elif kind == "bandpass":  # 0 dB at the centre
        b = (alpha, 0.0, -alpha)
        a = (1 + alpha, -2 * cw, 1 - alpha)
    elif kind == "peak":
        g = 10 ** (gain_db / 40.0)
        b = (1 + alpha * g, -2 * cw, 1 - alpha * g)
        a = (1 + alpha / g, -2 * cw, 1 - alpha / g)
    else:
        raise ValueError(kind)
    return (b[0] / a[0], b[1] / a[0], b[2] / a[0], a[1] / a[0], a[2] / a[0])


def biquad(x, kind, f, q=0.707, gain_db=0.0):
    """A fixed or swept biquad; `f` is a number or a per-frame list (coefficients per 32 frames)."""
    swept = isinstance(f, list)
    out = [0.0] * len(x)
    x1 = x2 = y1 = y2 = 0.0
    c = None
    for i, v in enumerate(x):
        if c is None or (swept and i % 32 == 0):
            c = _coefficients(kind, f[i] if swept else f, q, gain_db)
        b0, b1, b2, a1, a2 = c
        y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, y
        out[i] = y
    return out


def ring_filter(x, filt):
    """Runs a filter over a loop twice and keeps the second pass, so the loop point is seamless."""
    n = len(x)
    y = filt(x + x)
    return y[n:]


def soft_saturate(x, drive):
    norm = math.tanh(drive)
    return [math.tanh(drive * v) / norm for v in x]


def peak(x):
    return max(abs(v) for v in x) if x else 0.0


def normalize(x, peak_db):
    p = peak(x)
    if p == 0:
        return x
    return scale(x, (10 ** (peak_db / 20.0)) / p)


def fade_edges(x, fade_in=0.002, fade_out=0.004):
    """Short ramps at both ends so a one-shot never starts or stops with a click."""
    n = len(x)
    a, r = frames(fade_in), frames(fade_out)
    y = list(x)
    for i in range(min(a, n)):
        y[i] *= i / a
    for i in range(min(r, n)):
        y[n - 1 - i] *= i / r
    return y


def pad_to(x, seconds):
    n = frames(seconds)
    return (x + [0.0] * max(0, n - len(x)))[:n]
