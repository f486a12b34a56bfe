#!/usr/bin/env python3
"""WAV helper for the Ardour harness (standard library only).

  wavtool.py make OUT.wav [--seconds 4] [--rate 48000] [--kind mix|sine|noise] [--seed 1]
        a known stereo test signal, 32-bit float
  wavtool.py fill IN.wav LEFT.wav RIGHT.wav
        write IN's two channels into existing mono files (Ardour's region sources) in place,
        keeping their header and sample format; the frame counts must match
  wavtool.py join LEFT.wav RIGHT.wav OUT.wav
        two mono files (e.g. the sources of a region Ardour bounced) into one stereo float file
  wavtool.py measure FILE [--from S] [--to S]
        key=value lines: RMS per channel, RMS of L-R and of L+R, and the correlation
        sum(L*R) / sqrt(sum(L*L) * sum(R*R)) as a correlation meter shows it (+1 mono,
        0 unrelated, -1 opposite polarity)
  wavtool.py has-audio FILE [--frames N] [--channels 2] [--min-dbfs -60]
  wavtool.py null A B [--max-dbfs -90]      A and B hold the same audio (RMS of A-B)
  wavtool.py differ A B [--min-dbfs -60]    A and B differ audibly (RMS of A-B)
  wavtool.py step FILE --at S [--guard 0.2] [--min-db 1]
        the two halves around S (less `guard` seconds at each edge) differ by at least
        min-db in a level (L, R, L-R or L+R)
  wavtool.py compare-controls A.txt B.txt   "symbol=value" lines match (relative 1e-6)

Reads PCM 8/16/24/32-bit and IEEE float 32/64 WAV (also WAVE_FORMAT_EXTENSIBLE), which the
standard wave module cannot (it has no float). Exit status 0 = check passed, 1 = failed, 2 = usage.
"""
import argparse
import math
import os
import random
import struct
import sys

PCM, FLOAT, EXTENSIBLE = 1, 3, 0xFFFE


class Wav:
    """The format and the data chunk's place of a RIFF/WAVE file."""

    def __init__(self, path):
        self.path = path
        with open(path, "rb") as f:
            head = f.read(12)
            if len(head) < 12 or head[:4] != b"RIFF" or head[8:12] != b"WAVE":
                raise ValueError(f"{path}: not a RIFF/WAVE file")
            self.fmt = None
            self.data_offset = None
            while True:
                ch = f.read(8)
                if len(ch) < 8:
                    break
                cid, size = ch[:4], struct.unpack("<I", ch[4:])[0]
                if cid == b"fmt ":
                    body = f.read(size)
                    tag, chans, rate, _, align, bits = struct.unpack("<HHIIHH", body[:16])
                    if tag == EXTENSIBLE and len(body) >= 26:
                        tag = struct.unpack("<H", body[24:26])[0]
                    self.fmt = (tag, chans, rate, align, bits)
                    if size % 2:
                        f.seek(1, 1)
                elif cid == b"data":
                    self.data_offset = f.tell()
                    self.data_size = size
                    f.seek(size + (size % 2), 1)
                else:
                    f.seek(size + (size % 2), 1)
        if self.fmt is None or self.data_offset is None:
            raise ValueError(f"{path}: no fmt or data chunk")
        self.tag, self.channels, self.rate, self.align, self.bits = self.fmt
        if (self.tag, self.bits) not in ((PCM, 8), (PCM, 16), (PCM, 24), (PCM, 32), (FLOAT, 32), (FLOAT, 64)):
            raise ValueError(f"{path}: unsupported format tag {self.tag} with {self.bits} bits")
        self.frames = self.data_size // self.align

    def describe(self):
        kind = "float" if self.tag == FLOAT else "pcm"
        return f"{kind}{self.bits}"

    def decode(self, raw):
        width = self.bits // 8
        n = len(raw) // width
        if self.tag == FLOAT:
            return list(struct.unpack(f"<{n}{'f' if width == 4 else 'd'}", raw))
        if width == 1:
            return [(b - 128) / 128.0 for b in raw]
        if width == 2:
            return [v / 32768.0 for v in struct.unpack(f"<{n}h", raw)]
        if width == 4:
            return [v / 2147483648.0 for v in struct.unpack(f"<{n}i", raw)]
        return [int.from_bytes(raw[i:i + 3], "little", signed=True) / 8388608.0 for i in range(0, n * 3, 3)]

    def encode(self, samples):
        width = self.bits // 8
        if self.tag == FLOAT:
            return struct.pack(f"<{len(samples)}{'f' if width == 4 else 'd'}", *samples)
        scale = {1: 128, 2: 32768, 3: 8388608, 4: 2147483648}[width]
        ints = [max(-scale, min(scale - 1, int(round(s * scale)))) for s in samples]
        if width == 1:
            return bytes(v + 128 for v in ints)
        if width == 2:
            return struct.pack(f"<{len(ints)}h", *ints)
        if width == 4:
            return struct.pack(f"<{len(ints)}i", *ints)
        return b"".join(v.to_bytes(3, "little", signed=True) for v in ints)

    def read(self, start=0, end=None):
        """Channels as lists of floats, frames [start, end)."""
        end = self.frames if end is None else max(start, min(end, self.frames))
        with open(self.path, "rb") as f:
            f.seek(self.data_offset + start * self.align)
            flat = self.decode(f.read((end - start) * self.align))
        return [flat[c::self.channels] for c in range(self.channels)]


def write_float_wav(path, channels, rate):
    frames = len(channels[0])
    n = len(channels)
    inter = [channels[c][i] for i in range(frames) for c in range(n)]
    data = struct.pack(f"<{len(inter)}f", *inter)
    fmt = struct.pack("<HHIIHH", FLOAT, n, rate, rate * n * 4, n * 4, 32)
    fact = struct.pack("<I", frames)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"fact" + struct.pack("<I", 4) + fact
    body += b"data" + struct.pack("<I", len(data)) + data
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def db(x):
    return 20 * math.log10(x) if x > 0 else -math.inf


def rms(xs):
    return math.sqrt(sum(v * v for v in xs) / len(xs)) if xs else 0.0


def stats(left, right):
    sll = sum(v * v for v in left)
    srr = sum(v * v for v in right)
    slr = sum(a * b for a, b in zip(left, right))
    n = max(1, len(left))
    diff = [a - b for a, b in zip(left, right)]
    summ = [a + b for a, b in zip(left, right)]
    corr = slr / math.sqrt(sll * srr) if sll > 0 and srr > 0 else 0.0
    return {
        "rms_l": math.sqrt(sll / n), "rms_r": math.sqrt(srr / n),
        "rms_diff": rms(diff), "rms_sum": rms(summ),
        "peak": max([abs(v) for v in left + right] or [0.0]),
        "corr": corr,
    }


def print_stats(prefix, st):
    for k in ("rms_l", "rms_r", "rms_diff", "rms_sum", "peak"):
        print(f"{prefix}{k}={st[k]:.6g}")
        print(f"{prefix}{k}_dbfs={db(st[k]):.2f}")
    print(f"{prefix}corr={st['corr']:.4f}")


def window(w, start_s, end_s):
    a = 0 if start_s is None else int(round(start_s * w.rate))
    b = w.frames if end_s is None else int(round(end_s * w.rate))
    return max(0, a), min(w.frames, b)


def stereo(w, a=0, b=None):
    ch = w.read(a, b)
    return (ch[0], ch[1]) if len(ch) >= 2 else (ch[0], ch[0])


# ---------------------------------------------------------------------------------------------
def cmd_make(o):
    rate, frames = o.rate, int(round(o.seconds * o.rate))
    rng = random.Random(o.seed)
    left, right = [], []
    for i in range(frames):
        t = i / rate
        if o.kind == "sine":  # different tones per side: partly correlated, level -12 dBFS peak
            l = 0.25 * math.sin(2 * math.pi * 440 * t)
            r = 0.25 * math.sin(2 * math.pi * 660 * t)
        elif o.kind == "noise":  # independent white noise on each side: correlation near 0
            l, r = rng.uniform(-0.25, 0.25), rng.uniform(-0.25, 0.25)
        else:  # "mix": mid noise + quieter side noise + a tone in the middle: correlation ~0.6
            m, s = rng.uniform(-0.2, 0.2), rng.uniform(-0.1, 0.1)
            tone = 0.1 * math.sin(2 * math.pi * 220 * t)
            l, r = m + s + tone, m - s + tone
        left.append(l)
        right.append(r)
    write_float_wav(o.out, [left, right], rate)
    print(f"made={o.out} kind={o.kind} rate={rate} frames={frames}")
    print_stats("", stats(left, right))
    return 0


def cmd_fill(o):
    src = Wav(o.input)
    left, right = stereo(src)
    for path, data in ((o.left, left), (o.right, right)):
        dst = Wav(path)
        if dst.channels != 1:
            sys.exit(f"{path}: expected a mono source file, has {dst.channels} channels")
        if dst.frames != len(data):
            sys.exit(f"{path}: has {dst.frames} frames, the signal has {len(data)}")
        if dst.rate != src.rate:
            sys.exit(f"{path}: rate {dst.rate}, signal rate {src.rate}")
        with open(path, "r+b") as f:
            f.seek(dst.data_offset)
            f.write(dst.encode(data))
        print(f"filled={path} frames={dst.frames} format={dst.describe()}")
    return 0


def cmd_join(o):
    l, r = Wav(o.left), Wav(o.right)
    if l.channels != 1 or r.channels != 1 or l.frames != r.frames or l.rate != r.rate:
        print(f"FAIL {o.left} and {o.right} are not two mono files of one length and rate")
        return 1
    write_float_wav(o.out, [l.read()[0], r.read()[0]], l.rate)
    print(f"joined={o.out} frames={l.frames} rate={l.rate}")
    return 0


def cmd_measure(o):
    w = Wav(o.file)
    a, b = window(w, o.start, o.end)
    print(f"file={o.file} rate={w.rate} channels={w.channels} frames={w.frames} format={w.describe()} window={a}:{b}")
    print_stats("", stats(*stereo(w, a, b)))
    return 0


def cmd_has_audio(o):
    w = Wav(o.file)
    ok = True
    if o.frames is not None and w.frames != o.frames:
        print(f"FAIL {o.file}: {w.frames} frames, expected {o.frames}")
        ok = False
    if w.channels != o.channels:
        print(f"FAIL {o.file}: {w.channels} channels, expected {o.channels}")
        ok = False
    st = stats(*stereo(w))
    level = db(max(st["rms_l"], st["rms_r"]))
    if level < o.min_dbfs:
        print(f"FAIL {o.file}: silent (RMS {level:.1f} dBFS < {o.min_dbfs} dBFS)")
        ok = False
    if any(math.isnan(v) or math.isinf(v) for v in (st["rms_l"], st["rms_r"])):
        print(f"FAIL {o.file}: holds NaN or Inf")
        ok = False
    if ok:
        print(f"ok {o.file}: {w.frames} frames x {w.channels} at {w.rate} Hz, {w.describe()}, "
              f"RMS L {db(st['rms_l']):.1f} R {db(st['rms_r']):.1f} dBFS, corr {st['corr']:.3f}")
    return 0 if ok else 1


def difference(o):
    x, y = Wav(o.a), Wav(o.b)
    n = min(x.frames, y.frames)
    xa, ya = x.read(0, n), y.read(0, n)
    worst, peak = 0.0, 0.0
    for c in range(min(x.channels, y.channels)):
        d = [p - q for p, q in zip(xa[c], ya[c])]
        worst = max(worst, rms(d))
        peak = max(peak, max((abs(v) for v in d), default=0.0))
    if x.frames != y.frames:
        print(f"note: {o.a} has {x.frames} frames, {o.b} {y.frames}; compared {n}")
    return db(worst), db(peak)


def cmd_null(o):
    level, peak = difference(o)
    ok = level <= o.max_dbfs
    print(f"{'ok' if ok else 'FAIL'} difference {o.a} - {o.b}: RMS {level:.1f} dBFS, peak {peak:.1f} dBFS (limit {o.max_dbfs})")
    return 0 if ok else 1


def cmd_differ(o):
    level, peak = difference(o)
    ok = level >= o.min_dbfs
    print(f"{'ok' if ok else 'FAIL'} difference {o.a} - {o.b}: RMS {level:.1f} dBFS, peak {peak:.1f} dBFS (needs >= {o.min_dbfs})")
    return 0 if ok else 1


def cmd_step(o):
    w = Wav(o.file)
    at = o.at if o.at is not None else w.frames / w.rate / 2
    end = w.frames / w.rate
    first = stats(*stereo(w, *window(w, o.guard, at - o.guard)))
    second = stats(*stereo(w, *window(w, at + o.guard, end - o.guard)))
    print_stats("before_", first)
    print_stats("after_", second)
    best, which = 0.0, None
    for k in ("rms_l", "rms_r", "rms_diff", "rms_sum"):
        if first[k] > 0 and second[k] > 0:
            d = db(second[k]) - db(first[k])
            print(f"delta_{k}_db={d:.2f}")
            if abs(d) > abs(best):
                best, which = d, k
    ok = abs(best) >= o.min_db
    print(f"{'ok' if ok else 'FAIL'} step at {at:.3f} s: largest change {which} {best:+.2f} dB (needs {o.min_db} dB)")
    return 0 if ok else 1


def read_controls(path):
    out = {}
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line and "=" in line:
                k, v = line.split("=", 1)
                out[k] = float(v)
    return out


def cmd_compare_controls(o):
    a, b = read_controls(o.a), read_controls(o.b)
    bad = 0
    for k in sorted(set(a) | set(b)):
        if k not in a or k not in b:
            print(f"FAIL {k}: only in {o.a if k in a else o.b}")
            bad += 1
        elif abs(a[k] - b[k]) > 1e-6 * max(1.0, abs(a[k]), abs(b[k])):
            print(f"FAIL {k}: {a[k]:.9g} in {o.a}, {b[k]:.9g} in {o.b}")
            bad += 1
    print(f"{'ok' if not bad else 'FAIL'} {len(a)} controls compared, {bad} differ")
    return 0 if not bad else 1


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = p.add_subparsers(dest="cmd", required=True)
    s = sub.add_parser("make")
    s.add_argument("out")
    s.add_argument("--seconds", type=float, default=4.0)
    s.add_argument("--rate", type=int, default=48000)
    s.add_argument("--kind", choices=("mix", "sine", "noise"), default="mix")
    s.add_argument("--seed", type=int, default=1)
    s = sub.add_parser("fill")
    s.add_argument("input")
    s.add_argument("left")
    s.add_argument("right")
    s = sub.add_parser("join")
    s.add_argument("left")
    s.add_argument("right")
    s.add_argument("out")
    s = sub.add_parser("measure")
    s.add_argument("file")
    s.add_argument("--from", dest="start", type=float)
    s.add_argument("--to", dest="end", type=float)
    s = sub.add_parser("has-audio")
    s.add_argument("file")
    s.add_argument("--frames", type=int)
    s.add_argument("--channels", type=int, default=2)
    s.add_argument("--min-dbfs", type=float, default=-60.0)
    s = sub.add_parser("null")
    s.add_argument("a")
    s.add_argument("b")
    s.add_argument("--max-dbfs", type=float, default=-90.0)
    s = sub.add_parser("differ")
    s.add_argument("a")
    s.add_argument("b")
    s.add_argument("--min-dbfs", type=float, default=-60.0)
    s = sub.add_parser("step")
    s.add_argument("file")
    s.add_argument("--at", type=float)
    s.add_argument("--guard", type=float, default=0.2)
    s.add_argument("--min-db", type=float, default=1.0)
    s = sub.add_parser("compare-controls")
    s.add_argument("a")
    s.add_argument("b")
    o = p.parse_args()
    try:
        return globals()["cmd_" + o.cmd.replace("-", "_")](o)
    except (OSError, ValueError) as e:
        print(f"FAIL {e}")
        return 1


if __name__ == "__main__":
    sys.exit(main())
