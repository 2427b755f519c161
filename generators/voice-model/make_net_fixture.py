"""Writes the fixture of tests/engine/voice_net_test.cpp: a small voice network with
random weights and what it gives for fixed random sequences.

  python3 generators/voice-model/make_net_fixture.py

writes into tests/engine/fixtures/:
  voice_net_small.qvm    the weights file, as VoiceNet.save writes it
  voice_net_small.cases  b"QVC1", int32 case count, then per case int32 frames,
                         float32 inputs [frames][3 * bands] and the expected
                         float32 outputs [frames][4 * bands] (little-endian)

The expected outputs come from the network run in double precision on the whole
sequence at once (the float32 weights are exact in double). The cases: 40 frames,
and 3 frames, fewer than the network's reach. The sizes are no multiples of 8, the
C++ dot products' lanes, so that their zero padding is run too.
"""
import os
import struct
import sys

import numpy as np
import torch

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from voice_net import VoiceNet  # noqa: E402

BANDS, HIDDEN, DILATIONS = 7, 13, (1, 2, 4, 1)
FRAMES = (40, 3)
SEED = 20261218


def randomise(net, gen):
    """Every parameter and buffer random, at scales that keep the activations near 1
    and about half of each relu's units open."""

    def normal(t, scale):
        t.copy_(torch.randn(t.shape, generator=gen, dtype=torch.float64).to(t.dtype) * scale)

    with torch.no_grad():
        inputs = 3 * net.bands
        normal(net.mean, 1.0)
        net.std.copy_(0.5 + 1.5 * torch.rand(net.std.shape, generator=gen, dtype=torch.float64))
        normal(net.inp.weight, inputs ** -0.5)
        normal(net.inp.bias, 0.3)
        for conv, point in zip(net.convs, net.points):
            normal(conv.weight, (3 * net.hidden) ** -0.5)
            normal(conv.bias, 0.3)
            normal(point.weight, 0.7 * net.hidden ** -0.5)
            normal(point.bias, 0.3)
        normal(net.head.weight, net.hidden ** -0.5)
        normal(net.head.bias, 0.5)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "..", "tests", "engine", "fixtures")
    os.makedirs(out, exist_ok=True)
    gen = torch.Generator().manual_seed(SEED)
    net = VoiceNet(BANDS, HIDDEN, DILATIONS)
    randomise(net, gen)
    model_path = os.path.join(out, "voice_net_small.qvm")
    net.save(model_path)
    # What the file holds is what is run.
    net = VoiceNet.load(model_path).double().eval()

    cases = bytearray(b"QVC1")
    cases += struct.pack("<i", len(FRAMES))
    for frames in FRAMES:
        x = (1.0 + 2.0 * torch.randn(1, 3 * BANDS, frames, generator=gen, dtype=torch.float64)).float()
        with torch.no_grad():
            y = net(x.double())
        cases += struct.pack("<i", frames)
        cases += x[0].T.contiguous().numpy().astype("<f4").tobytes()
        cases += y[0].T.contiguous().numpy().astype("<f4").tobytes()
        print(f"{frames} frames: outputs in {float(y.min()):.3f} .. {float(y.max()):.3f}")
    with open(os.path.join(out, "voice_net_small.cases"), "wb") as f:
        f.write(cases)
    print(f"reach {net.reach()}, {os.path.getsize(model_path)} + {len(cases)} bytes")


if __name__ == "__main__":
    main()
