#!/usr/bin/env python3
"""Makes the material of the sound measurements and reads what a sink's monitor recorded.

Recordings are raw stereo 32-bit float at 48000 Hz, as audio_probe.py reads them. Material:

  sound_check.py tone FILE SECONDS        a WAV of a steady tone whose end meets its start, so
                                          a looping instrument sounds without a break
  sound_check.py burst FILE MS            a WAV of noise that is loud from its first frame and
                                          never repeats, so where a recording of it starts shows
                                          which of its frames were lost
  sound_check.py song FILE sustain|rests  a song picture for the program: "sustain" holds one
                                          lead note over every row of pattern 0; "rests" plays
                                          the first drum hit on the rows of REST_SONG_ROWS,
                                          running notes and notes after a rest
  sound_check.py module FILE              a 4-channel module for the other trackers: one looping
                                          note that sounds until the player is stopped

  sound_check.py selftest                 checks the readings on made-up recordings whose
                                          answers are known

Readings:

  sound_check.py gaps FILE [FROM [TO]]    the dropouts inside the sounding stretch of FROM..TO:
                                          "gaps N longest_ms L sounding_s S" (GAP_FRAMES or
                                          more frames in a row at or below NEAR_ZERO on both
                                          sides), then "gap START_S LENGTH_MS" for each
  sound_check.py attack FILE SAMPLE FROM  for the first note after FROM: "onset F lost L" (the
                                          frame where it is heard, and how many frames of the
                                          sample's start are missing there); "onset -1" unheard
  sound_check.py missed PROFILE NAMES     from a pw-profiler log and its standard error (NAMES):
                                          how many times a node other than parec's left a cycle
                                          unfinished (each run of such cycles counted once)
  sound_check.py rests FILE SAMPLE ROW_MS [FROM]   every note of a "rests" song played from
                                          frame FROM: how far the notes after a rest sound from
                                          the row clock that the running notes keep, and how many
                                          frames of their attack are lost
  sound_check.py keys FILE                lines "rested|running ONSET LOST" (frames; from the
                                          attack reading of each key): medians of key to sound
                                          for both, their difference, and the attack's losses
"""
import math
import os
import random
import tempfile
import statistics
import struct
import sys
import wave
import zlib
from array import array

RATE = 48000
SIDES = 2
FRAME_BYTES = 8
NEAR_ZERO = 1e-4          # -80 dB: a server that runs dry fills zeros; the tones never stay this low
GAP_FRAMES = 24           # 0.5 ms at 48 kHz
HEARD = 0.001             # -60 dB, as audio_probe.py's onset
REST_SILENCE_S = 1.0      # a stream rests a second after the sound ends; a note after this is "after a rest"
RUNNING_SILENCE_S = 0.5   # a note after less silence than this meets a running stream
ATTACK_WINDOW = 256       # frames compared to find where in the sample a recording starts
LOST_SEARCH = 4800        # frames of the sample's start searched (100 ms)
TONE_PERIOD = 128         # frames: 375 Hz, a whole number of periods in any whole second
TONE_LEVEL = 0.5
BURST_SEED = 20           # the same noise in the program folder and in the reading

# The "rests" song: running notes four rows apart, then a rest well over a second before the next.
REST_SONG_ROWS = (0, 4, 8, 12, 32, 36, 40, 44)
SONG_SIZE = 512
NOTE_C4 = 13
FULL_VOLUME = 30
LEAD_CHANNEL = 2
DRUM_CHANNEL = 0


# ---- material ----------------------------------------------------------------------------------
def write_wav(path, samples):
    """Mono 16-bit PCM at RATE from floats in [-1, 1]."""
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(array("h", (int(round(s * 32767)) for s in samples)).tobytes())


def tone(seconds):
    frames = int(seconds * RATE) // TONE_PERIOD * TONE_PERIOD
    return [TONE_LEVEL * math.sin(2 * math.pi * i / TONE_PERIOD) for i in range(frames)]


def burst(ms):
    """Noise between 0.2 and 0.6 in size with a random sign: every frame is heard."""
    rng = random.Random(BURST_SEED)
    return [rng.choice((-1, 1)) * rng.uniform(0.2, 0.6) for _ in range(int(ms * RATE / 1000))]


def read_wav(path):
    with wave.open(path, "rb") as w:
        width, sides, frames = w.getsampwidth(), w.getnchannels(), w.readframes(w.getnframes())
    if width != 2:
        raise SystemExit(f"{path}: only 16-bit samples are read here")
    values = array("h")
    values.frombytes(frames)
    return [values[i] / 32768 for i in range(0, len(values), sides)]


def png(path, blue):
    """A 512 x 512 RGBA picture whose blue is blue(x, y); red and green 0, alpha 255."""
    rows = bytearray()
    for y in range(SONG_SIZE):
        rows.append(0)
        for x in range(SONG_SIZE):
            rows += bytes((0, 0, blue(x, y), 255))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", SONG_SIZE, SONG_SIZE, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 5)))
        f.write(chunk(b"IEND", b""))


def song(path, kind):
    """Pattern 0 only: the value of column c of channel ch in row r is at pixel (ch * 8 + c, r)."""
    cells = {}
    if kind == "sustain":
        # One note, and a volume on every row, which keeps the fading envelope up.
        cells[(LEAD_CHANNEL, 0, 0)] = NOTE_C4
        for row in range(64):
            cells[(LEAD_CHANNEL, row, 1)] = FULL_VOLUME
    elif kind == "rests":
        for row in REST_SONG_ROWS:
            cells[(DRUM_CHANNEL, row, 0)] = NOTE_C4
            cells[(DRUM_CHANNEL, row, 1)] = FULL_VOLUME
    else:
        raise SystemExit(f"no song '{kind}'")
    values = {(ch * 8 + c, r): v * 8 for (ch, r, c), v in cells.items()}
    png(path, lambda x, y: values.get((x, y), 0))


def module(path):
    """ProTracker "M.K.": order 0 starts a looping sine on channel 1, order 1 is an empty pattern
    that jumps to itself, so the one note sounds on and is never struck again."""
    period = 214   # C-3
    wave_bytes = bytes((int(round(100 * math.sin(2 * math.pi * i / 32))) & 0xFF) for i in range(32)) * 2
    header = b"sustain".ljust(20, b"\0")
    sample = b"sine".ljust(22, b"\0") + struct.pack(">HBBHH", len(wave_bytes) // 2, 0, 64, 0, len(wave_bytes) // 2)
    header += sample + (b"\0" * 22 + struct.pack(">HBBHH", 0, 0, 0, 0, 1)) * 30
    header += bytes((2, 127)) + bytes((0, 1)) + b"\0" * 126 + b"M.K."
    empty = b"\0" * 4

    def pattern(cells):
        return b"".join(cells.get((row, ch), empty) for row in range(64) for ch in range(4))

    start = bytes((0x00 | (period >> 8), period & 0xFF, 0x10, 0x00))  # sample 1, no effect
    jump = bytes((0, 0, 0x0B, 0x01))                                    # Bxx: to order 1
    data = header + pattern({(0, 0): start}) + pattern({(63, 0): jump}) + wave_bytes
    with open(path, "wb") as f:
        f.write(data)


# ---- readings ----------------------------------------------------------------------------------
def read_frames(path, first=0, end=None):
    """The interleaved samples of the frames FROM..TO."""
    with open(path, "rb") as f:
        f.seek(first * FRAME_BYTES)
        data = f.read(-1 if end is None else max(0, end - first) * FRAME_BYTES)
    samples = array("f")
    samples.frombytes(data[:len(data) - len(data) % FRAME_BYTES])
    return samples


def mono(samples):
    return [samples[i] + samples[i + 1] for i in range(0, len(samples) - 1, SIDES)]


def gaps(samples):
    """(start frame, length) of every run of GAP_FRAMES or more near-zero frames between the
    first and the last frame that sounds, and the length of that stretch in frames."""
    frames = len(samples) // SIDES
    quiet = [abs(samples[2 * i]) <= NEAR_ZERO and abs(samples[2 * i + 1]) <= NEAR_ZERO for i in range(frames)]
    first = next((i for i in range(frames) if not quiet[i]), None)
    if first is None:
        return [], 0
    last = next(i for i in range(frames - 1, -1, -1) if not quiet[i])
    found, run = [], 0
    for i in range(first, last + 1):
        if quiet[i]:
            run += 1
        else:
            if run >= GAP_FRAMES:
                found.append((i - run, run))
            run = 0
    return found, last - first + 1


def onsets(signal, silence_frames, quiet_before=0):
    """Each frame heard after at least silence_frames quiet ones, with the quiet before it;
    quiet_before: the quiet frames known to lie before the signal's start."""
    found, quiet = [], max(silence_frames, quiet_before)
    for i, value in enumerate(signal):
        if abs(value) > HEARD:
            if quiet >= silence_frames:
                found.append((i, quiet))
            quiet = 0
        else:
            quiet += 1
    return found


def frames_lost(signal, at, sample):
    """How many frames of the sample's start are missing from the note heard at signal[at]: the
    lag at which its first ATTACK_WINDOW frames match the sample best (normalised)."""
    heard = signal[at:at + ATTACK_WINDOW]
    if len(heard) < ATTACK_WINDOW:
        return None
    heard_norm = math.sqrt(sum(v * v for v in heard)) or 1.0
    best, best_lag = -2.0, 0
    for lag in range(0, min(LOST_SEARCH, len(sample) - ATTACK_WINDOW)):
        part = sample[lag:lag + ATTACK_WINDOW]
        norm = math.sqrt(sum(v * v for v in part)) or 1.0
        score = sum(a * b for a, b in zip(heard, part)) / (heard_norm * norm)
        if score > best:
            best, best_lag = score, lag
            if score > 0.99:
                break
    return best_lag


def rests(signal, sample, row_ms):
    """The notes of a "rests" song: (rest shift in ms, lost frames of each rested note, lost
    frames of each running note, fitted row period, counts)."""
    # The caller starts the song after a rest: its first note meets a resting stream.
    notes = onsets(signal, int(0.1 * RATE), int(10 * REST_SILENCE_S * RATE))
    if len(notes) < 4:
        return None
    first = notes[0][0]
    rows, times, rested = [], [], []
    for frame, quiet in notes:
        ms = (frame - first) * 1000 / RATE
        rows.append(round(ms / row_ms))
        times.append(ms)
        rested.append(quiet >= REST_SILENCE_S * RATE)
    running = [(r * row_ms, t) for r, t, q, (_, quiet) in zip(rows, times, rested, notes)
               if not q and quiet < RUNNING_SILENCE_S * RATE]
    if len(running) < 2:
        return None
    # The row clock that the running notes keep: a least-squares line through them.
    n = len(running)
    mx = sum(x for x, _ in running) / n
    my = sum(y for _, y in running) / n
    sxx = sum((x - mx) ** 2 for x, _ in running)
    slope = sum((x - mx) * (y - my) for x, y in running) / sxx if sxx else 1.0
    clock = lambda x: my + slope * (x - mx)  # noqa: E731
    shifts = [t - clock(r * row_ms) for r, t, q in zip(rows, times, rested) if q and rows]
    lost_rested = [frames_lost(signal, f, sample) for (f, _), q in zip(notes, rested) if q]
    lost_running = [frames_lost(signal, f, sample) for (f, quiet), q in zip(notes, rested)
                    if not q and quiet < RUNNING_SILENCE_S * RATE]
    if os.environ.get("SOUND_CHECK_NOTES"):
        for (frame, quiet), r, t, q in zip(notes, rows, times, rested):
            print(f"note row {r} at {t:.1f} ms after {quiet / RATE:.2f} s quiet {'rested' if q else ''}"
                  f" off {t - clock(r * row_ms):.1f} lost {frames_lost(signal, frame, sample)}", file=sys.stderr)
    spread = math.sqrt(sum((y - clock(x)) ** 2 for x, y in running) / n)
    return {
        "shift": sum(shifts) / len(shifts) if shifts else None,
        "lost_rested": [v for v in lost_rested if v is not None],
        "lost_running": [v for v in lost_running if v is not None],
        "row_ms": slope * row_ms,
        "running": n,
        "rested": len(shifts),
        "spread": spread,
    }


def keys(path):
    onset = {"rested": [], "running": []}
    lost = {"rested": [], "running": []}
    unheard = 0
    with open(path) as f:
        for line in f:
            state, at, missing = line.split()
            if int(at) < 0:
                unheard += 1
                continue
            onset[state].append(int(at) * 1000 / RATE)
            lost[state].append(int(missing))

    def median(values):
        return statistics.median(values) if values else float("nan")

    rested, running = median(onset["rested"]), median(onset["running"])
    return (f"rested_ms {rested:.1f} running_ms {running:.1f} diff_ms {rested - running:.1f}"
            f" lost_max {max(lost['rested'], default=-1)} lost_notes {sum(1 for v in lost['rested'] if v > 0)}"
            f" notes {len(lost['rested'])} running_lost_max {max(lost['running'], default=-1)} unheard {unheard}")


PROFILER_DRIVER_COLUMNS = 4
PROFILER_FOLLOWER_COLUMNS = 8   # id, signal, awake, finish, latency, duration, status, 0
FINISHED = 3                    # a node's status once it has done its cycle


def missed(profile, names, ignored="parec"):
    """Runs of cycles in which a watched node was woken but did not finish."""
    ignore = set()
    with open(names, errors="replace") as f:
        for line in f:
            if line.startswith("logging follower") and f'("{ignored}")' in line:
                ignore.add(line.split()[2])
    count, missing = 0, set()
    with open(profile) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            now = set()
            for at in range(PROFILER_DRIVER_COLUMNS, len(fields) - PROFILER_FOLLOWER_COLUMNS + 1,
                            PROFILER_FOLLOWER_COLUMNS):
                node, status = fields[at].strip(), fields[at + 6].strip()
                if node and node not in ignore and status and int(status) != FINISHED:
                    now.add(node)
            count += len(now - missing)
            missing = now
    return count


def selftest():
    """Each reading on recordings made here, beside the answer it must give."""
    sound = [v for s in tone(0.5) for v in (s, s)]
    silence = [0.0] * (2 * RATE // 10)

    def with_hole(at, frames):
        return sound[:2 * at] + [0.0] * (2 * frames) + sound[2 * (at + frames):]

    gap_cases = [
        ("no hole", sound, 0),
        ("a hole of 0.5 ms", with_hole(10000, GAP_FRAMES), 1),
        ("a hole one frame short", with_hole(10000, GAP_FRAMES - 1), 0),
        ("two holes", with_hole(5000, 100)[:2 * 15000] + with_hole(15000, 30)[2 * 15000:], 2),
        ("silence before and after the sound", silence + sound + silence, 0),
        ("nothing sounds", silence, 0),
    ]
    faults = []
    for name, samples, wanted in gap_cases:
        found = len(gaps(array("f", samples))[0])
        if found != wanted:
            faults.append(f"gaps, {name}: {found}, not {wanted}")
    sample = burst(150)
    for lost in (0, 1, 100, 2000):
        signal = [0.0] * 1000 + [0.3 * v for v in sample[lost:]]
        at = onsets(signal, 0)[0][0]
        found = frames_lost(signal, at, sample)
        if (at, found) != (1000, lost):
            faults.append(f"attack, {lost} frames lost: onset {at}, lost {found}")
    # A "rests" song whose notes after a rest come 9 ms early: the shift must say so.
    row_ms, early_ms, signal = 84.0, -9.0, []
    for rest_pass in range(2):
        for row in REST_SONG_ROWS:
            rested = row in (0, 32)
            at = int(((rest_pass * 64 + row) * row_ms + (early_ms if rested else 0) + 100) * RATE / 1000)
            signal += [0.0] * (at - len(signal)) + sample[:2400]
    found = rests(signal, sample, row_ms)
    if found is None or abs(found["shift"] - early_ms) > 0.1 or found["rested"] != 4 or max(found["lost_rested"]):
        faults.append(f"rests: {found}")
    # pw-profiler: the program's node unfinished in two runs of cycles, parec's ignored.
    with tempfile.TemporaryDirectory() as folder:
        names, profile = os.path.join(folder, "names"), os.path.join(folder, "profile")
        with open(names, "w") as f:
            f.write('logging driver 43\nlogging follower 38 ("parec")\nlogging follower 51 ("Ostinade")\n')
        with open(profile, "w") as f:
            for mine, parec in ((3, 3), (1, 3), (2, 1), (3, 1), (1, 3), (3, 3)):
                f.write("5333\t100\t0\t5333\t" + f"38\t1\t2\t3\t1\t1\t{parec}\t0\t51\t1\t2\t3\t1\t1\t{mine}\t0\t" + " \t" * 8 + "\n")
        if missed(profile, names) != 2:
            faults.append(f"missed: {missed(profile, names)}, not 2")
    for fault in faults:
        print("FAIL:", fault)
    checks = len(gap_cases) + 6
    print(f"{checks - len(faults)} of {checks} readings right")
    return not faults


def main(argv):
    if argv[1:] == ["selftest"]:
        raise SystemExit(0 if selftest() else 1)
    if len(argv) < 3:
        raise SystemExit(__doc__)
    command, path, args = argv[1], argv[2], argv[3:]
    if command == "tone" and args:
        write_wav(path, tone(float(args[0])))
    elif command == "burst" and args:
        write_wav(path, burst(float(args[0])))
    elif command == "song" and args:
        song(path, args[0])
    elif command == "module":
        module(path)
    elif command == "gaps":
        first = int(args[0]) if args else 0
        end = int(args[1]) if len(args) > 1 else None
        found, sounding = gaps(read_frames(path, first, end))
        longest = max((length for _, length in found), default=0)
        print(f"gaps {len(found)} longest_ms {longest * 1000 / RATE:.2f} sounding_s {sounding / RATE:.2f}")
        for start, length in found:
            print(f"gap {(first + start) / RATE:.3f} {length * 1000 / RATE:.2f}")
    elif command == "attack" and len(args) >= 2:
        first = int(args[1])
        signal = mono(read_frames(path, first))
        heard = onsets(signal, 0)
        if not heard:
            print("onset -1 lost -1")
            return
        at = heard[0][0]
        lost = frames_lost(signal, at, read_wav(args[0]))
        print(f"onset {at} lost {-1 if lost is None else lost}")
    elif command == "missed" and args:
        print(missed(path, args[0]))
    elif command == "keys":
        print(keys(path))
    elif command == "rests" and len(args) >= 2:
        found = rests(mono(read_frames(path, int(args[2]) if len(args) > 2 else 0)), read_wav(args[0]),
                      float(args[1]))
        if found is None:
            print("rests none")
            return
        lost = found["lost_rested"]
        print(f"shift_ms {found['shift']:.2f} rested {found['rested']} running {found['running']}"
              f" row_ms {found['row_ms']:.3f} spread_ms {found['spread']:.2f}"
              f" lost_max {max(lost, default=-1)} lost_notes {sum(1 for v in lost if v > 0)}"
              f" running_lost_max {max(found['lost_running'], default=-1)}")
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
