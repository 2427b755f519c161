"""Spoken (and a few sung) recordings in Debian 12 packages beyond ktuberling's and
hedgewars' (make_mixes.py reads those), grouped per speaker.

extra_voice_sources() returns {"package/group": [paths]}: one group per speaker, or
per language where one volunteer read a language. Packages that are not installed are
skipped. Only files with speech (or sung syllables) are returned; sound effects,
grunts, animals and monsters are left out. Run alone, it prints what it finds.

    apt-get install -y --no-install-recommends tuxpaint-stamps-default \
        fillets-ng-data fillets-ng-data-cs fillets-ng-data-nl klettres-data gcin-voice megaglest-data
"""
import glob
import os
import re
import sys

import soundfile

MIN_FILES = 5                         # fewer clips than this is not worth a speaker of its own
MIN_RATE, MAX_RATE = 16000, 96000     # klettres da/alpha claims 128 kHz in its headers: broken, dropped


def _installed(pkg):
    return os.path.exists(f"/var/lib/dpkg/info/{pkg}.list") or os.path.exists(f"/var/lib/dpkg/info/{pkg}:all.list")


def _rate_ok(path):
    try:
        return MIN_RATE <= soundfile.info(path).samplerate <= MAX_RATE
    except RuntimeError:
        return False


def _add(out, name, path):
    out.setdefault(name, []).append(path)


def _tuxpaint(out):
    # stamp descriptions read aloud by one volunteer per language: <stamp>_desc[_<lang>].ogg;
    # files without _desc are the stamps' sound effects
    root = "/usr/share/tuxpaint/stamps"
    pat = re.compile(r"_desc(?:_([A-Za-z_]+))?\.(?:ogg|wav)$")
    for dirpath, _, files in os.walk(root):
        for f in files:
            m = pat.search(f)
            if m:
                _add(out, "tuxpaint/" + (m.group(1) or "en"), os.path.join(dirpath, f))


def _fillets(out, include_other):
    # dialogue: sound/<level>/<lang>/<level>-<who>-<line>.ogg; who = m (small fish) or v (big fish);
    # other characters (robots, parrot, ...) may be processed and need a per-file review
    root = "/usr/share/games/fillets-ng/sound"
    who_name = {"m": "small", "v": "big"}
    for path in glob.glob(os.path.join(root, "*", "*", "*.ogg")) + glob.glob(os.path.join(root, "*", "*", "*", "*.ogg")):
        lang = os.path.basename(os.path.dirname(path))
        if not re.fullmatch(r"[a-z]{2}", lang):
            continue
        parts = os.path.basename(path)[:-4].split("-")
        if len(parts) >= 3 and parts[1] in who_name:
            _add(out, f"fillets/{lang}-{who_name[parts[1]]}", path)
        elif include_other and len(parts) >= 3:
            _add(out, f"fillets/{lang}-{parts[0]}-{parts[1]}", path)


def _klettres(out):
    # letters and syllables, one reader per language (alpha/ and syllab/ merged)
    for d in sorted(glob.glob("/usr/share/klettres/*")):
        files = glob.glob(os.path.join(d, "*", "*.ogg")) + glob.glob(os.path.join(d, "*", "*.wav"))
        for f in files:
            _add(out, "klettres/" + os.path.basename(d), f)


def _gcin(out):
    # every Mandarin syllable (bopomofo + tone) by two readers: 3.ogg spoken, 5.ogg from a singing
    # voice bank (held, fairly level pitch)
    for f in glob.glob("/usr/share/gcin-voice/ogg/*/*.ogg"):
        b = os.path.basename(f)
        if b == "3.ogg":
            _add(out, "gcin/reader3", f)
        elif b == "5.ogg":
            _add(out, "gcin/reader5", f)


MEGAGLEST_NOT_HUMAN = {"cow", "pig", "chicken", "bull", "eagle", "dragon", "evil_dragon", "behemoth", "daemon",
                       "golem", "ghost_armor", "genie", "mummy", "carpet", "dr"}


def _megaglest(out):
    # unit replies ("_ack", "_select": short spoken phrases); "_attack"/"_die" are shouts and grunts
    root = "/usr/share/games/megaglest/techs"
    pat = re.compile(r"^(.*)_(?:ack|select)\d*\.(?:wav|ogg)$", re.I)
    for dirpath, _, files in os.walk(root):
        m_fac = re.search(r"/factions/([^/]+)/", dirpath + "/")
        for f in files:
            m = pat.match(f)
            if not m:
                continue
            unit = m.group(1).lower()
            if unit.split("_")[0] in MEGAGLEST_NOT_HUMAN or unit in MEGAGLEST_NOT_HUMAN:
                continue
            _add(out, f"megaglest/{m_fac.group(1) if m_fac else 'common'}-{unit}", os.path.join(dirpath, f))


PACKAGES = [
    (("tuxpaint-stamps-default",), _tuxpaint),
    (("fillets-ng-data", "fillets-ng-data-cs", "fillets-ng-data-nl"), None),   # special: takes include_other
    (("klettres-data",), _klettres),
    (("gcin-voice",), _gcin),
    (("megaglest-data",), _megaglest),
]


def extra_voice_sources(include_other=False):
    """package/group -> sorted list of audio paths (16 to 96 kHz, readable by libsndfile).

    include_other adds fillets-ng's minor characters, some of which carry effects."""
    out = {}
    for pkgs, fn in PACKAGES:
        if not any(_installed(p) for p in pkgs):
            continue
        if fn is None:
            _fillets(out, include_other)
        else:
            fn(out)
    res = {}
    for name, files in sorted(out.items()):
        files = sorted(f for f in set(files) if _rate_ok(f))
        if len(files) >= MIN_FILES:
            res[name] = files
    return res


if __name__ == "__main__":
    import collections
    src = extra_voice_sources(include_other="--other" in sys.argv)
    per_pkg = collections.defaultdict(lambda: [0, 0, 0.0])
    for name, files in src.items():
        sec = sum(soundfile.info(f).duration for f in files)
        p = per_pkg[name.split("/")[0]]
        p[0] += 1; p[1] += len(files); p[2] += sec
        if "-v" in sys.argv:
            print(f"{name:36s} {len(files):5d} files {sec / 60:6.1f} min")
    tot = [0, 0, 0.0]
    for k, (g, n, s) in sorted(per_pkg.items()):
        print(f"{k:12s} groups={g:3d} files={n:5d} minutes={s / 60:6.1f}")
        tot = [tot[0] + g, tot[1] + n, tot[2] + s]
    print(f"{'TOTAL':12s} groups={tot[0]:3d} files={tot[1]:5d} minutes={tot[2] / 60:6.1f}")
