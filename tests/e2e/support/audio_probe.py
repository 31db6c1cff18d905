#!/usr/bin/env python3
"""Reads what the program played, from the raw file of SDL's disk audio driver.

The program opens its sound device as 32-bit float (AUDIO_F32SYS, native byte order), stereo,
48000 Hz, and the disk driver writes exactly that, interleaved left/right, with no header. A frame
is one left and one right sample, 8 bytes.

  audio_probe.py format FILE             checks that the bytes read as that format: whole frames,
                                         every sample finite and within [-2, 2]; prints
                                         "frames N seconds S"
  audio_probe.py level FILE [FROM [TO]]  "peak_left L peak_right R rms_left l rms_right r" of the
                                         frames FROM (included) to TO (excluded)
  audio_probe.py onset FILE FROM [LEVEL] the number of frames from FROM to the first frame at or
                                         after it in which a side exceeds LEVEL (default 0.001,
                                         -60 dB); -1 when there is none
  audio_probe.py blocks FILE MS          the peak of each block of MS milliseconds, one a line,
                                         "start_ms peak_left peak_right" (to look at a recording)
"""
import math
import sys
from array import array

RATE = 48000
SIDES = 2
SAMPLE_BYTES = 4
FRAME_BYTES = SIDES * SAMPLE_BYTES
LOUDEST_PLAUSIBLE = 2.0   # the mixer's limiter keeps well inside this; other formats read as float do not
SILENCE = 0.001


def read_samples(path, first_frame=0, end_frame=None):
    with open(path, "rb") as f:
        f.seek(first_frame * FRAME_BYTES)
        size = -1 if end_frame is None else max(0, end_frame - first_frame) * FRAME_BYTES
        data = f.read(size)
    whole = len(data) - len(data) % FRAME_BYTES
    samples = array("f")
    samples.frombytes(data[:whole])
    return samples


def check_format(path):
    with open(path, "rb") as f:
        size = len(f.read())
    samples = read_samples(path)
    bad = sum(1 for s in samples if not math.isfinite(s) or abs(s) > LOUDEST_PLAUSIBLE)
    frames = len(samples) // SIDES
    print(f"frames {frames} seconds {frames / RATE:.3f}")
    if bad:
        raise SystemExit(f"{path}: {bad} samples are not float audio")
    # The driver writes whole buffers; a partial frame would mean another sample size.
    if size % FRAME_BYTES:
        raise SystemExit(f"{path}: {size} bytes is no whole number of stereo float frames")


def level(samples):
    left, right = samples[0::2], samples[1::2]

    def peak(side):
        return max((abs(s) for s in side), default=0.0)

    def rms(side):
        return math.sqrt(sum(s * s for s in side) / len(side)) if len(side) else 0.0

    return peak(left), peak(right), rms(left), rms(right)


def onset(samples, threshold):
    for i in range(0, len(samples), SIDES):
        if abs(samples[i]) > threshold or abs(samples[i + 1]) > threshold:
            return i // SIDES
    return -1


def main(argv):
    if len(argv) < 3:
        raise SystemExit(__doc__)
    command, path, args = argv[1], argv[2], argv[3:]
    if command == "format":
        check_format(path)
    elif command == "level":
        first = int(args[0]) if len(args) > 0 else 0
        end = int(args[1]) if len(args) > 1 else None
        pl, pr, rl, rr = level(read_samples(path, first, end))
        print(f"peak_left {pl:.6f} peak_right {pr:.6f} rms_left {rl:.6f} rms_right {rr:.6f}")
    elif command == "onset" and args:
        first = int(args[0])
        threshold = float(args[1]) if len(args) > 1 else SILENCE
        print(onset(read_samples(path, first), threshold))
    elif command == "blocks" and args:
        block = max(1, int(float(args[0]) * RATE / 1000))
        samples = read_samples(path)
        for start in range(0, len(samples) // SIDES, block):
            pl, pr, _, _ = level(samples[start * SIDES:(start + block) * SIDES])
            print(f"{start * 1000 / RATE:.1f} {pl:.4f} {pr:.4f}")
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
