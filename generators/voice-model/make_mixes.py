"""Training and validation mixes for the voice network, from recordings in Debian's
packages: voices (words, lines and read texts in some 30 languages, a few sung),
nearly centred, over stereo music, some of it with added centred drums and bass
(packaged_voices.py and packaged_music.py list most of the packages).

  make_mixes.py OUTDIR --train N --valid N [--seconds S] [--seed SEED] [--synthetic]

Writes OUTDIR/{train,valid}/NNNNN.voice.f32 and .music.f32 (raw float32 stereo,
interleaved, 44.1 kHz) and OUTDIR/sources.tsv (which recordings went to which split);
pieces kept in archives are unpacked into OUTDIR/unpacked.
--synthetic uses generated tones and noise instead of the packages (for the quick
end-to-end test). Everything is drawn from one seeded generator: the same arguments
give the same files.
"""
import argparse
import glob
import multiprocessing
import os
import sys

import numpy as np
import soundfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from packaged_music import extra_music_sources  # noqa: E402
from packaged_voices import extra_voice_sources  # noqa: E402

RATE = 44100

KTUBERLING = "/usr/share/ktuberling/sounds"
HEDGEWARS_VOICES = "/usr/share/games/hedgewars/Data/Sounds/voices"
WESNOTH = "/usr/share/games/wesnoth/1.16/data/core/music"
HEDGEWARS_MUSIC = "/usr/share/games/hedgewars/Data/Music"
KART_MUSIC = "/usr/share/games/supertuxkart/data/music"

# Held out for the evaluation (scripts/hq-mixes.sh): never read here.
EVAL_VOICES = {"ktuberling/da", "ktuberling/ca", "ktuberling/en", "ktuberling/de"}
EVAL_MUSIC = {"wesnoth/traveling_minstrels", "wesnoth/elvish-theme", "wesnoth/wanderer", "wesnoth/love_theme"}
# Held out for validation: voices and pieces never trained on.
VALID_VOICES = {"ktuberling/fr", "ktuberling/nl", "hedgewars/Mobster", "hedgewars/Default_es", "tuxpaint/bg",
                "klettres/hu", "megaglest/norsemen-swordman"}
VALID_MUSIC = {"wesnoth/knolls", "wesnoth/underground", "wesnoth/battle-epic", "hedgewars/City", "hedgewars/Rock",
               "supertuxkart/bay", "supertuxkart/West", "supertuxkart/farm", "xmoto/*", "widelands/ingame_05"}
# At most this much of each piece is read: the mixes take 8-s excerpts.
MUSIC_SECONDS = 300
# Too short or not music.
SKIP_MUSIC = {"wesnoth/silence", "wesnoth/defeat", "wesnoth/defeat2", "wesnoth/victory", "wesnoth/victory2"}


def resampled(x, rate):
    """x (frames, channels) at `rate` brought to 44.1 kHz through its spectrum: exact
    band limiting for the short recordings and pieces used here, and no subprocess."""
    if rate == RATE or len(x) == 0:
        return x
    n = int(round(len(x) * RATE / rate))
    spectrum = np.fft.rfft(x, axis=0)
    keep = min(spectrum.shape[0], n // 2 + 1)
    out = np.fft.irfft(spectrum[:keep], n, axis=0) * (n / len(x))
    return out.astype(np.float32)


def decode(path, channels):
    """The recording at 44.1 kHz with `channels` channels (libsndfile)."""
    x, rate = soundfile.read(path, dtype="float32", always_2d=True)
    if x.shape[1] != channels:
        x = np.repeat(x.mean(axis=1, keepdims=True), channels, axis=1) if channels > 1 else x.mean(
            axis=1, keepdims=True)
    return np.ascontiguousarray(resampled(x, rate), dtype=np.float32)


def decode_voice(path):
    return decode(path, 1)


def decode_music(path):
    """At most MUSIC_SECONDS of a piece, as 16-bit words."""
    return words(decode(path, 2)[:MUSIC_SECONDS * RATE])


def words(x):
    """x (floats, -1 .. 1) as 16-bit words."""
    return np.round(np.clip(x, -1, 1) * 32767).astype(np.int16)


def voice_sources():
    """name -> list of recording paths, one name per speaker or language."""
    out = {}
    for d in sorted(glob.glob(os.path.join(KTUBERLING, "*"))):
        if os.path.isdir(d) and not os.path.islink(d):
            files = sorted(f for f in glob.glob(os.path.join(d, "*.*")) if f.endswith((".ogg", ".wav")) and
                           soundfile.info(f).samplerate >= 16000)  # (some are telephone-band)
            if files:
                out["ktuberling/" + os.path.basename(d)] = files
    for d in sorted(glob.glob(os.path.join(HEDGEWARS_VOICES, "*"))):
        files = sorted(glob.glob(os.path.join(d, "*.ogg")))
        if files:
            out["hedgewars/" + os.path.basename(d)] = files
    out.update(extra_voice_sources())
    return {k: v for k, v in out.items() if k not in EVAL_VOICES}


def held_out(name, held):
    """Whether `name` is in `held`, where "package/*" holds a whole package."""
    return name in held or name.split("/")[0] + "/*" in held


def music_sources(cache_dir):
    out = {}
    for prefix, d in (("wesnoth", WESNOTH), ("hedgewars", HEDGEWARS_MUSIC), ("supertuxkart", KART_MUSIC)):
        for f in sorted(glob.glob(os.path.join(d, "*.ogg"))):
            name = prefix + "/" + os.path.splitext(os.path.basename(f))[0]
            if name not in EVAL_MUSIC and name not in SKIP_MUSIC and not name.endswith("_fast"):
                out[name] = f
    out.update(extra_music_sources(cache_dir))
    return out


def synthetic_sources(rng):
    """Stand-ins for the packages: harmonic 'voices' with vibrato, noisy stereo 'music'."""
    voices, music = {}, {}
    t = np.arange(int(0.6 * RATE)) / RATE
    for s in range(6):
        clips = []
        for c in range(4):
            f0 = rng.uniform(100, 300) * (1 + 0.02 * np.sin(2 * np.pi * 5 * t))
            phase = 2 * np.pi * np.cumsum(f0) / RATE
            x = sum(np.sin(h * phase) / h for h in range(1, 12)) * np.hanning(len(t))
            clips.append(x.astype(np.float32)[:, None])
        voices[f"synthetic/voice{s}"] = clips
    for m in range(6):
        n = 12 * RATE
        left = rng.standard_normal(n).astype(np.float32) * 0.05
        right = 0.5 * left + rng.standard_normal(n).astype(np.float32) * 0.05
        music[f"synthetic/music{m}"] = np.stack([left, right], axis=1)
    return voices, music


def reverb(rng):
    """A stereo room: decaying noise, decorrelated between the channels."""
    rt60 = rng.uniform(0.2, 1.2)
    length = int(rt60 * RATE)
    t = np.arange(length) / RATE
    decay = np.exp(-6.9 * t / rt60)
    pre = int(rng.uniform(0.005, 0.02) * RATE)
    ir = np.zeros((pre + length, 2), dtype=np.float32)
    ir[pre:, 0] = rng.standard_normal(length) * decay
    ir[pre:, 1] = rng.standard_normal(length) * decay
    ir /= np.sqrt((ir ** 2).sum() / 2)
    return ir


def convolve(x, ir):
    """x (mono) through each channel of the stereo ir: stereo, as long as x."""
    n = len(x) + len(ir) - 1
    size = 1 << (n - 1).bit_length()
    spectrum = np.fft.rfft(x, size)
    return np.stack([np.fft.irfft(spectrum * np.fft.rfft(ir[:, c], size), size)[:len(x)] for c in range(2)], axis=1)


def drums_and_bass(rng, frames):
    """A centred rhythm section (mono) at a random tempo: kick, snare and hi-hat in one
    of a few patterns, and a bass line in quarters, eighths, sixteenths or held notes,
    each drum and the bass drawn anew (pitch, decay, brightness), and now and then only
    the drums or only the bass. The bass reaches up to where low voices sit."""
    beat = int(RATE * 60 / rng.uniform(70, 170))
    out = np.zeros(frames)
    t = np.arange(int(0.4 * RATE)) / RATE
    low, sweep, fall = rng.uniform(40, 65), rng.uniform(30, 120), rng.uniform(0.015, 0.05)
    kick = np.sin(2 * np.pi * (low * t + sweep * fall * (1 - np.exp(-t / fall)))) * np.exp(-t / rng.uniform(0.06, 0.2))
    body = rng.uniform(150, 250)
    snare = (rng.standard_normal(len(t)) * rng.uniform(0.3, 1.0) + np.sin(2 * np.pi * body * t)) * \
        np.exp(-t / rng.uniform(0.04, 0.12))
    hat = rng.standard_normal(int(0.05 * RATE)) * np.exp(-np.arange(int(0.05 * RATE)) / RATE / 0.01)
    hat = np.diff(hat, prepend=0.0)  # brighter
    parts = rng.choice(["both", "both", "both", "drums", "bass"])
    # Kick on beats 1 and 3 or on every beat; snare on 2 and 4; hi-hat off the beat.
    every = rng.random() < 0.4
    root = rng.uniform(35, 100)
    notes = root * 2 ** (rng.choice([0, 3, 5, 7, 10, 12], size=64) / 12)
    per_beat = int(rng.choice([1, 2, 2, 4])) if rng.random() < 0.8 else 0  # 0: one note a bar, held
    harmonics = int(rng.integers(2, 12))
    decay = rng.uniform(0.15, 0.8)
    for i, start in enumerate(range(0, frames, beat)):
        if parts != "bass":
            for part, gain, at in ((kick, 1.0, start if every or i % 2 == 0 else -1),
                                   (snare, 0.5, start if i % 2 else -1), (hat, 0.2, start + beat // 2)):
                if 0 <= at < frames:
                    n = min(len(part), frames - at)
                    out[at:at + n] += gain * part[:n]
        if parts == "drums" or (per_beat == 0 and i % 4):
            continue
        length = beat * 4 if per_beat == 0 else beat // per_beat
        for k in range(max(per_beat, 1)):
            at = start + k * length
            n = min(length, frames - at)
            if n <= 0:
                break
            tb = np.arange(n) / RATE
            f0 = notes[(i * 4 + k) % 64]
            tone = sum(np.sin(2 * np.pi * h * f0 * tb) / h ** rng.uniform(1.0, 2.0)
                       for h in range(1, harmonics + 1) if h * f0 < 8000)
            out[at:at + n] += 0.35 * tone * np.minimum(1, tb / 0.005) * np.exp(-tb / decay)
    return out.astype(np.float32)


def voiced_power(v):
    voiced = np.abs(v) > 1e-3
    return float((v.astype(np.float64) ** 2).sum() / max(int(voiced.sum()), 1))


def make_voice(rng, clips, frames):
    """Recordings of one speaker joined with pauses, changed in pitch and speed at times
    (lower more often than higher: the recordings have few low voices)."""
    factor = rng.uniform(0.78, 1.15) if rng.random() < 0.5 else 1.0
    parts, total = [], 0
    while total < frames:
        clip = clips[rng.integers(len(clips))][:, 0]
        if factor != 1.0:
            x = np.arange(0, len(clip) - 1, factor)
            clip = np.interp(x, np.arange(len(clip)), clip).astype(np.float32)
        pause = np.zeros(int(rng.uniform(0.05, 0.4) * RATE), dtype=np.float32)
        parts += [clip, pause]
        total += len(clip) + len(pause)
    start = rng.integers(0, max(1, total - frames))
    return np.concatenate(parts)[start:start + frames]


def recoloured(rng, v):
    """v (mono) through a random smooth equaliser, up to about 6 dB either way: other
    microphones and other rooms."""
    size = 1 << (len(v) - 1).bit_length()
    spectrum = np.fft.rfft(v, size)
    octaves = np.log2(np.maximum(np.fft.rfftfreq(size, 1 / RATE), 50.0) / 1000.0)  # -4.3 .. 4.5
    db = rng.uniform(-1.5, 1.5) * octaves + rng.uniform(-4, 4) * np.exp(-((octaves - rng.uniform(-2, 3)) ** 2))
    return np.fft.irfft(spectrum * 10 ** (np.clip(db, -8, 8) / 20), size)[:len(v)]


def make_mix(rng, voice_clips, music, frames, exact=False):
    """exact: the voice exactly centred and never recoloured, as the validation has it
    (most produced songs have their lead vocal so)."""
    # Music: an excerpt that is not near silence.
    for _ in range(20):
        at = rng.integers(0, max(1, len(music) - frames))
        m = music[at:at + frames].astype(np.float64) / 32767
        if len(m) == frames and np.sqrt((m ** 2).mean()) > 10 ** (-45 / 20):
            break
    else:
        m = np.resize(music, (frames, 2)).astype(np.float64) / 32767
    if rng.random() < 0.15:  # narrower music: less for the spatial cue to go on
        mid = m.mean(axis=1, keepdims=True)
        m = m + rng.uniform(0.2, 0.6) * (mid - m)
    if rng.random() < 0.6:  # centred drums and bass, which belong to the instrumental
        d = drums_and_bass(rng, frames).astype(np.float64)
        level = np.sqrt((m ** 2).mean() / max((d ** 2).mean(), 1e-12)) * 10 ** (rng.uniform(-6, 4) / 20)
        m = m + level * d[:, None]
    # Voice: centred as produced songs have it, now and then panned a little or
    # delayed by a sample or two (a wider offset turns the phase of the treble around,
    # which no mixed-down lead vocal has), often in a room.
    v = make_voice(rng, voice_clips, frames).astype(np.float64)
    if not exact and rng.random() < 0.3:
        v = recoloured(rng, v)
    v2 = np.stack([v, v], axis=1)
    if not exact and rng.random() < 0.3:
        p = rng.uniform(-0.05, 0.05)
        v2[:, 0] *= 1 + p
        v2[:, 1] *= 1 - p
    if not exact and rng.random() < 0.1:
        lag = int(rng.integers(1, 3))
        ch = int(rng.integers(2))
        v2[:, ch] = np.concatenate([np.zeros(lag), v2[:-lag, ch]])
    if rng.random() < 0.4:
        wet = convolve(v2.mean(axis=1), reverb(rng))
        v2 = v2 + wet * 10 ** (rng.uniform(-18, -6) / 20)
    balance = rng.uniform(-4, 10)
    music_power = (m ** 2).mean()
    gain = np.sqrt(music_power / max(voiced_power(v2.mean(axis=1)), 1e-12)) * 10 ** (balance / 20)
    v2 *= gain
    peak = max(np.abs(v2 + m).max(), 1e-9)
    scale = rng.uniform(0.3, 0.95) / peak
    return (v2 * scale).astype(np.float32), (m * scale).astype(np.float32), balance


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--train", type=int, default=540)
    ap.add_argument("--valid", type=int, default=60)
    ap.add_argument("--seconds", type=float, default=8.0)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--synthetic", action="store_true")
    args = ap.parse_args()
    rng = np.random.default_rng(args.seed)
    if args.synthetic:
        voices, music = synthetic_sources(rng)
        music = {k: words(m) for k, m in music.items()}
        held_v, held_m = {"synthetic/voice5"}, {"synthetic/music5"}
    else:
        vpaths, mpaths = voice_sources(), music_sources(os.path.join(args.out, "unpacked"))
        if not vpaths or not mpaths:
            sys.exit("make_mixes.py: no recordings found (scripts/deps.sh --train installs them)")
        print(f"decoding {sum(len(v) for v in vpaths.values())} voice recordings and {len(mpaths)} pieces",
              flush=True)
        # On both cores, in order. Music is held as 16-bit words, converted piece by piece:
        # some 12 hours fit in 8 GB.
        with multiprocessing.Pool(2) as pool:
            vkeys = sorted(vpaths)
            flat = pool.map(decode_voice, [p for k in vkeys for p in vpaths[k]], chunksize=64)
            voices, at = {}, 0
            for k in vkeys:
                voices[k], at = flat[at:at + len(vpaths[k])], at + len(vpaths[k])
            mkeys = sorted(mpaths)
            music = dict(zip(mkeys, pool.map(decode_music, [mpaths[k] for k in mkeys], chunksize=1)))
        held_v, held_m = VALID_VOICES, VALID_MUSIC
    frames = int(args.seconds * RATE)
    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, "sources.tsv"), "w") as f:
        for split_name, held in (("train", False), ("valid", True)):
            for k in sorted(voices):
                if (k in held_v) == held:
                    f.write(f"{split_name}\tvoice\t{k}\t{len(voices[k])}\t{sum(len(c) for c in voices[k]) / RATE:.1f}\n")
            for k in sorted(music):
                if held_out(k, held_m) == held:
                    f.write(f"{split_name}\tmusic\t{k}\t1\t{len(music[k]) / RATE:.1f}\n")
    for split_name, count, held in (("train", args.train, False), ("valid", args.valid, True)):
        vnames = [k for k in sorted(voices) if (k in held_v) == held]
        mnames = [k for k in sorted(music) if held_out(k, held_m) == held]
        # A speaker is drawn by the square root of their minutes, up to 10: those with
        # hours of lines are heard more, but not so much that they drown the rest.
        weight = np.array([np.sqrt(min(10.0, sum(len(c) for c in voices[k]) / RATE / 60)) for k in vnames])
        weight /= weight.sum()
        d = os.path.join(args.out, split_name)
        os.makedirs(d, exist_ok=True)
        for i in range(count):
            vk = vnames[rng.choice(len(vnames), p=weight)]
            mk = mnames[rng.integers(len(mnames))]
            v, m, balance = make_mix(rng, voices[vk], music[mk], frames, exact=held)
            v.tofile(os.path.join(d, f"{i:05d}.voice.f32"))
            m.tofile(os.path.join(d, f"{i:05d}.music.f32"))
            with open(os.path.join(d, "mixes.tsv"), "a") as f:
                f.write(f"{i:05d}\t{vk}\t{mk}\t{balance:.2f}\n")
        print(f"{split_name}: {count} mixes of {args.seconds:g} s", flush=True)


if __name__ == "__main__":
    main()
