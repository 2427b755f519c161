"""Stereo instrumental music in Debian packages beyond the three make_mixes.py reads
itself, for the voice network's mixes.

extra_music_sources(cache_dir) returns {"package/piece": path} for the packages below
that are installed, leaving out the pieces listed in EXCLUDE (vocals or possible
vocals, near-mono, too short, low rate, sound effects). Two packages keep their music
in a zip archive (.pk3); those pieces are unpacked once into cache_dir.

Install: apt-get install --no-install-recommends widelands-data unknown-horizons
  openclonk-data freedroidrpg-data starfighter-data xmoto-data nexuiz-music
  ufoai-music supertux-data

  python3 music_sources_extra.py   prints pieces and minutes per package
"""
import glob
import os
import zipfile

MIN_SECONDS = 30.0

# name -> (folder, glob under it) for plain files; the name prefix is the package.
FOLDERS = {
    "widelands": ("/usr/share/games/widelands/data/music", "*.ogg"),
    "unknown-horizons": ("/usr/share/unknown-horizons/content/audio/music", "**/*.ogg"),
    "openclonk": ("/usr/share/games/openclonk/Music.ocg", "*.ogg"),
    "freedroidrpg": ("/usr/share/freedroidrpg/data/sound/music", "*.ogg"),
    "starfighter": ("/usr/share/starfighter/music", "*.ogg"),
    "xmoto": ("/usr/share/games/xmoto/Textures/Musics", "*.ogg"),
    "supertux": ("/usr/share/games/supertux2/music", "**/*.ogg"),
}
# name -> (archive, folder inside it)
ARCHIVES = {
    "nexuiz": ("/usr/share/games/nexuiz/data/music.pk3", "sound/cdtracks/"),
    "ufoai": ("/usr/share/games/ufoai/base/0music.pk3", "music/"),
}

# piece -> why it is left out. Vocals were judged from titles, tags and credits, not by
# listening: anything that might be sung is out.
EXCLUDE = {
    "widelands/ingame_23": "title 'Silkweaver Song': may be sung",
    "widelands/ingame_15": "thrash metal (MiddleFinger): vocals not ruled out; near-mono",
    "widelands/ingame_16": "thrash metal (MiddleFinger): vocals not ruled out",
    "widelands/ingame_17": "thrash metal (MiddleFinger): vocals not ruled out",
    "starfighter/death": "near-mono (side -23 dB)",
    "nexuiz/thunder": "thunder sound effect, 11 kHz",
    "nexuiz/thru-the-mirror": "near-mono (side -22 dB)",
    "ufoai/PsymongR2": "near-mono (side -33 dB)",
    "ufoai/dynamictest-normal-08-35sec": "11 s test excerpt",
    "ufoai/dynamictest-battle-41-74sec": "44 s test excerpt of another piece",
    "supertux/retro/classic": "near-mono (side -29 dB)",
    "supertux/retro/fortress_old": "mono in two channels",
    "supertux/retro/cave_old": "near-mono (side -23 dB)",
    "supertux/misc/leveldone": "8 s jingle, mono",
    "supertux/misc/invincible": "14 s",
    "supertux/misc/credits": "near-mono (side -32 dB)",
    "supertux/misc/bonuscave": "11 s, mono",
    "supertux/forest/forestmap": "20 s, near-mono",
    "supertux/forest/ghostforest2": "mono in two channels",
    "supertux/antarctic/chipdisko": "mono in two channels",
    "supertux/antarctic/voc-night": "mono; 'voc' pieces not checked for voice",
    "supertux/antarctic/voc-daytime": "'voc' pieces not checked for voice",
    "supertux/antarctic/voc-daytime2": "mono; 'voc' pieces not checked for voice",
    "supertux/antarctic/voc-dark": "24 s, mono",
    "supertux/antarctic/voc-boss": "5 s, mono",
}


def _unpack(archive, inside, dest):
    """Pieces of `archive` under `inside`, unpacked to `dest` when missing or stale."""
    out = {}
    with zipfile.ZipFile(archive) as z:
        for info in z.infolist():
            if info.is_dir() or not info.filename.startswith(inside) or not info.filename.endswith(".ogg"):
                continue
            rel = info.filename[len(inside):]
            path = os.path.join(dest, rel)
            if not (os.path.exists(path) and os.path.getsize(path) == info.file_size):
                os.makedirs(os.path.dirname(path), exist_ok=True)
                tmp = path + ".part"
                with z.open(info) as src, open(tmp, "wb") as dst:
                    while True:
                        chunk = src.read(1 << 20)
                        if not chunk:
                            break
                        dst.write(chunk)
                os.replace(tmp, path)
            out[os.path.splitext(rel)[0]] = path
    return out


def _long_enough(path):
    import soundfile
    try:
        return soundfile.info(path).duration >= MIN_SECONDS
    except RuntimeError:
        return False


def extra_music_sources(cache_dir):
    """{"pkg/piece": path} for the installed packages, without the excluded pieces."""
    found = {}
    for name, (folder, pattern) in FOLDERS.items():
        if not os.path.isdir(folder):
            continue
        for f in sorted(glob.glob(os.path.join(folder, pattern), recursive=True)):
            rel = os.path.splitext(os.path.relpath(f, folder))[0]
            found[name + "/" + rel] = f
    for name, (archive, inside) in ARCHIVES.items():
        if not os.path.isfile(archive):
            continue
        for rel, f in sorted(_unpack(archive, inside, os.path.join(cache_dir, name)).items()):
            found[name + "/" + rel] = f
    return {k: v for k, v in sorted(found.items()) if k not in EXCLUDE and _long_enough(v)}


if __name__ == "__main__":
    import collections
    import soundfile
    per = collections.defaultdict(lambda: [0, 0.0, set()])
    import tempfile
    for key, path in extra_music_sources(os.path.join(tempfile.gettempdir(), "packaged-music")).items():
        info = soundfile.info(path)
        p = per[key.split("/")[0]]
        p[0] += 1
        p[1] += info.duration / 60
        p[2].add((info.samplerate, info.channels))
    for name, (n, minutes, kinds) in sorted(per.items()):
        print(f"{name:18s} {n:4d} pieces {minutes:7.1f} min  {sorted(kinds)}")
    print(f"{'total':18s} {sum(p[0] for p in per.values()):4d} pieces {sum(p[1] for p in per.values()):7.1f} min")
