"""Measures Ardour's export of the render in session.lua against its input (the two
mono files Ardour bounced): the centred 440 Hz tone taken down by at least 10 dB on
both channels, the left-only 1250 Hz tone within 1 dB, and the export aligned with
the input (the lag of the side, left minus right, by cross-correlation: 0 samples,
since Ardour compensates the latency the plug-in reports).
Usage: render_check.py SESSION_DIR EXPORT_DIR"""
import glob
import sys

import numpy as np
import soundfile as sf


def one(pattern):
    found = sorted(glob.glob(pattern))
    if len(found) != 1:
        sys.exit(f"FAIL: expected one file for {pattern}, found {found}")
    return sf.read(found[0], dtype="float64")


left, rate = one(f"{sys.argv[1]}/interchange/*/audiofiles/input%L.wav")
right, _ = one(f"{sys.argv[1]}/interchange/*/audiofiles/input%R.wav")
out, out_rate = one(f"{sys.argv[2]}/*.wav")
failures = []
if out_rate != rate or out.shape != (len(left), 2):
    sys.exit(f"FAIL: export {out.shape} at {out_rate} Hz, input {len(left)} frames at {rate} Hz")


def level_db(x, freq):
    """The tone's amplitude in dBFS, Hann-windowed, over the steady middle (the
    plug-in's fade-in and the edges left out)."""
    x = x[rate // 2:len(x) - rate // 4]
    w = np.hanning(len(x))
    k = np.exp(-2j * np.pi * freq * np.arange(len(x)) / rate)
    return 20 * np.log10(2 * abs(np.sum(x * w * k)) / np.sum(w) + 1e-30)


for name, x, y in (("left", left, out[:, 0]), ("right", right, out[:, 1])):
    c_in, c_out = level_db(x, 440), level_db(y, 440)
    print(f"centre {name} in {c_in:.1f} dB out {c_out:.1f} dB")
    if c_out > c_in - 10:
        failures.append(f"centre on the {name} down only {c_in - c_out:.1f} dB")
s_in, s_out = level_db(left, 1250), level_db(out[:, 0], 1250)
print(f"side in {s_in:.2f} dB out {s_out:.2f} dB")
if abs(s_out - s_in) > 1:
    failures.append(f"side tone changed by {s_out - s_in:.2f} dB")

side_in, side_out = left - right, out[:, 0] - out[:, 1]
n = 1 << int(np.ceil(np.log2(2 * len(side_in))))
corr = np.fft.irfft(np.fft.rfft(side_out, n) * np.conj(np.fft.rfft(side_in, n)), n)
lag = int(np.argmax(corr))
lag = lag - n if lag > n // 2 else lag
print(f"offset {lag} samples")
if lag != 0:
    failures.append(f"export {lag} samples off the input")
for f in failures:
    print("FAIL: " + f)
sys.exit(1 if failures else 0)
