"""The voice network, as trained here and run by engine/voice_net.* in C++.

Per frame of short-time spectra it sees 3 * bands inputs (engine/voice_features.h:
the mid and side log energies per band and the separator's centre share per band),
and gives 4 * bands coefficients per frame (g, ks, kr, kp per band) that
engine/voice_features.h turns into a mask per bin.

Layers (channels first, frames along the last axis):
  x = (x - mean) / std                  per input
  h = relu(W0 x + b0)                   inputs -> hidden
  for each dilation d:                  residual blocks over time
      y = relu(conv_k3_dilation_d(h))   hidden -> hidden, zero padded by d at both ends
      h = h + P y + p                   pointwise hidden -> hidden
  out = Wh h + bh                       hidden -> 4 * bands

The weights file (little-endian): b"QVM1", then int32 version (1), bands, hidden,
blocks, then `blocks` int32 dilations, then float32 arrays in this order: mean,
std (inputs each), W0 [hidden][inputs], b0, per block conv [hidden][hidden][3],
conv bias, P [hidden][hidden], p, then Wh [4 * bands][hidden], bh.
"""
import struct

import torch
from torch import nn

MAGIC = b"QVM1"
VERSION = 1


class VoiceNet(nn.Module):
    def __init__(self, bands=128, hidden=192, dilations=(1, 2, 4, 8, 16, 1)):
        super().__init__()
        self.bands, self.hidden, self.dilations = bands, hidden, tuple(dilations)
        inputs = 3 * bands
        self.register_buffer("mean", torch.zeros(inputs))
        self.register_buffer("std", torch.ones(inputs))
        self.inp = nn.Linear(inputs, hidden)
        self.convs = nn.ModuleList(nn.Conv1d(hidden, hidden, 3, dilation=d, padding=d) for d in dilations)
        self.points = nn.ModuleList(nn.Conv1d(hidden, hidden, 1) for _ in dilations)
        self.head = nn.Linear(hidden, 4 * bands)
        with torch.no_grad():
            # Start from the separator's own judgement: logit = the centre share's logit.
            for p in self.points:
                p.weight.mul_(0.1)
                p.bias.zero_()
            self.head.weight.mul_(0.01)
            self.head.bias.zero_()
            self.head.bias[bands:2 * bands] = 1.0

    def reach(self):
        """Frames of look-ahead (and look-back) the network uses."""
        return sum(self.dilations)

    def forward(self, x):
        """x: [batch, 3 * bands, frames] -> [batch, 4 * bands, frames]."""
        x = (x - self.mean[:, None]) / self.std[:, None]
        h = torch.relu(self.inp(x.transpose(1, 2))).transpose(1, 2)
        for conv, point in zip(self.convs, self.points):
            h = h + point(torch.relu(conv(h)))
        return self.head(h.transpose(1, 2)).transpose(1, 2)

    def save(self, path):
        with open(path, "wb") as f:
            f.write(MAGIC)
            f.write(struct.pack("<4i", VERSION, self.bands, self.hidden, len(self.dilations)))
            f.write(struct.pack(f"<{len(self.dilations)}i", *self.dilations))
            arrays = [self.mean, self.std, self.inp.weight, self.inp.bias]
            for conv, point in zip(self.convs, self.points):
                arrays += [conv.weight, conv.bias, point.weight[:, :, 0], point.bias]
            arrays += [self.head.weight, self.head.bias]
            for a in arrays:
                f.write(a.detach().to(torch.float32).contiguous().numpy().astype("<f4").tobytes())

    @staticmethod
    def load(path):
        with open(path, "rb") as f:
            data = f.read()
        assert data[:4] == MAGIC, "not a voice model"
        version, bands, hidden, blocks = struct.unpack_from("<4i", data, 4)
        assert version == VERSION
        dilations = struct.unpack_from(f"<{blocks}i", data, 20)
        net = VoiceNet(bands, hidden, dilations)
        at = 20 + 4 * blocks
        floats = torch.frombuffer(bytearray(data[at:]), dtype=torch.float32)
        used = 0

        def take(shape):
            nonlocal used
            n = 1
            for s in shape:
                n *= s
            t = floats[used:used + n].reshape(shape)
            used += n
            return t

        with torch.no_grad():
            net.mean.copy_(take(net.mean.shape))
            net.std.copy_(take(net.std.shape))
            net.inp.weight.copy_(take(net.inp.weight.shape))
            net.inp.bias.copy_(take(net.inp.bias.shape))
            for conv, point in zip(net.convs, net.points):
                conv.weight.copy_(take(conv.weight.shape))
                conv.bias.copy_(take(conv.bias.shape))
                point.weight.copy_(take(point.weight.shape))
                point.bias.copy_(take(point.bias.shape))
            net.head.weight.copy_(take(net.head.weight.shape))
            net.head.bias.copy_(take(net.head.bias.shape))
        assert used == floats.numel(), "voice model has trailing data"
        return net
