"""Trains the voice network on the features quellar-voice-features wrote.

  train.py DATA OUT.qvm --steps N [--log FILE] [--checkpoint FILE] [--seed S]
           [--hidden H] [--dilations 1,2,4,8,16,1] [--threads 2]

DATA holds train/*.qvf and valid/*.qvf. The loss is the squared error of the
mask against the best mask per bin, weighted by the bin's power (so that it
measures the error in the separated signal). The weights written are those of the
validation with the lowest loss (the step is logged). Deterministic: the same data,
seed, steps and threads give the same weights. With --checkpoint, the state is saved at
every validation and a run that finds the file goes on from it: the same result
as one run.
"""
import argparse
import glob
import os
import random
import struct
import sys
import time

import numpy as np
import torch

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from voice_net import VoiceNet  # noqa: E402

CHUNK = 128  # frames per training sequence
EDGE = 16  # frames at each end of a sequence left out of the loss


class Data:
    """Every file of a split, the frames end to end, cues in float16."""

    def __init__(self, files):
        # Sized from the headers first, then filled file by file: no second copy of the
        # whole set is ever held.
        frames_of = []
        for path in files:
            with open(path, "rb") as f:
                head = f.read(16)
            assert head[:4] == b"QVF1", path
            frames_of.append(struct.unpack_from("<3i", head, 4))
        bins, bands = frames_of[0][:2] if frames_of else (1, 1)
        total = sum(n for _, _, n in frames_of)
        self.inputs = torch.empty(total, 3 * bands)
        self.cues = torch.empty(total, 5, bins, dtype=torch.float16)
        self.bins, self.bands, self.below, self.above = bins, bands, None, None
        starts = []
        at = 0
        for path, (b, n_bands, frames) in zip(files, frames_of):
            assert (b, n_bands) == (bins, bands), path
            with open(path, "rb") as f:
                raw = f.read()
            if self.below is None:
                self.below = np.frombuffer(raw, "<i4", bins, 16).copy()
                self.above = np.frombuffer(raw, "<f4", bins, 16 + 4 * bins).copy()
            per = 3 * bands + 5 * bins
            body = np.frombuffer(raw, "<f4", frames * per, 16 + 8 * bins).reshape(frames, per)
            self.inputs[at:at + frames] = torch.from_numpy(body[:, :3 * bands].copy())
            c = body[:, 3 * bands:].reshape(frames, 5, bins).copy()
            c[:, 4] /= max(float(c[:, 4].mean()), 1e-30)  # each mix weighs the same
            self.cues[at:at + frames] = torch.from_numpy(np.minimum(c, 6e4).astype(np.float16))
            if frames >= CHUNK:
                starts.append((at, frames))
            at += frames
        self.files = starts  # (first frame, frames) per file long enough for a chunk
        self.frames = at

    def chunk(self, first, bins=None):
        x = self.inputs[first:first + CHUNK].T
        c = self.cues[first:first + CHUNK]
        return x, (c if bins is None else c[:, :, bins]).float()

    def batch(self, rng, size, bins):
        xs, cs = [], []
        for _ in range(size):
            start, frames = self.files[rng.randrange(len(self.files))]
            first = start + rng.randrange(frames - CHUNK + 1)
            x, c = self.chunk(first, bins)
            xs.append(x)
            cs.append(c)
        return torch.stack(xs), torch.stack(cs)

    def sequential(self):
        """Every whole chunk of every file, in order (validation)."""
        for start, frames in self.files:
            for first in range(start, start + frames - CHUNK + 1, CHUNK - 2 * EDGE):
                yield self.chunk(first)


def interpolation(below, above, bands):
    """The bands-to-bins matrix of the mask's interpolation: [bands, bins]."""
    bins = len(below)
    m = torch.zeros(bands, bins)
    m[below, torch.arange(bins)] = torch.from_numpy(1 - above)
    m[below + 1, torch.arange(bins)] += torch.from_numpy(above)
    return m


def loss_of(net, x, cues, spread):
    """spread: the interpolation matrix's columns of the bins in cues."""
    coeff = net(x).transpose(1, 2)  # [batch, frames, 4 * bands]
    b, t, _ = coeff.shape
    c = coeff.reshape(b, t, 4, net.bands) @ spread  # [batch, frames, 4, bins]
    zs, zr, zp, target, weight = (cues[:, :, i] for i in range(5))
    logit = c[:, :, 0] + c[:, :, 1] * zs + c[:, :, 2] * zr + c[:, :, 3] * zp
    m = torch.sigmoid(logit)[:, EDGE:-EDGE]
    target, weight = target[:, EDGE:-EDGE], weight[:, EDGE:-EDGE]
    err = (weight * (m - target) ** 2).sum()
    return err / weight.sum(), err, (weight * target ** 2).sum(), (weight * (1 - target) ** 2).sum()


def validate(net, data, spread):
    """Weighted loss, and the signal-to-error ratios in dB of the voice and the rest."""
    err = voice = rest = 0.0
    with torch.no_grad():
        for x, c in data.sequential():
            _, e, v, r = loss_of(net, x[None], c[None], spread)
            err, voice, rest = err + float(e), voice + float(v), rest + float(r)
    return err / max(voice + rest, 1e-30), 10 * np.log10(voice / err), 10 * np.log10(rest / err)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("data")
    ap.add_argument("out")
    ap.add_argument("--steps", type=int, required=True)
    ap.add_argument("--batch", type=int, default=16)
    ap.add_argument("--lr", type=float, default=1e-3)
    ap.add_argument("--hidden", type=int, default=192)
    ap.add_argument("--dilations", default="1,2,4,8,16,1")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--threads", type=int, default=2)
    ap.add_argument("--validate-every", type=int, default=250)
    ap.add_argument("--log")
    ap.add_argument("--checkpoint")
    args = ap.parse_args()
    torch.set_num_threads(args.threads)
    torch.manual_seed(args.seed)
    torch.use_deterministic_algorithms(True)
    rng = random.Random(args.seed)

    train = Data(sorted(glob.glob(os.path.join(args.data, "train", "*.qvf"))))
    valid = Data(sorted(glob.glob(os.path.join(args.data, "valid", "*.qvf"))))
    if not train.files or not valid.files:
        sys.exit("train.py: no training or validation features in " + args.data)
    spread = interpolation(torch.from_numpy(train.below.astype(np.int64)), train.above, train.bands)
    net = VoiceNet(train.bands, args.hidden, [int(d) for d in args.dilations.split(",")])
    with torch.no_grad():
        net.mean.copy_(train.inputs.mean(dim=0))
        net.std.copy_(train.inputs.std(dim=0).clamp(min=1e-3))
    opt = torch.optim.Adam(net.parameters(), lr=args.lr)
    warm = max(1, args.steps // 20)

    def schedule(k):  # a short warm-up, then a cosine down to 1 % of the rate
        if k < warm:
            return (k + 1) / warm
        return 0.01 + 0.99 * 0.5 * (1 + np.cos(np.pi * min(1.0, (k - warm) / max(1, args.steps - warm))))

    sched = torch.optim.lr_scheduler.LambdaLR(opt, schedule)
    step = 0
    best = {"loss": float("inf"), "step": 0, "net": None}
    if args.checkpoint and os.path.exists(args.checkpoint):
        state = torch.load(args.checkpoint)
        net.load_state_dict(state["net"])
        opt.load_state_dict(state["opt"])
        sched.load_state_dict(state["sched"])
        rng.setstate(state["rng"])
        torch.set_rng_state(state["torch_rng"])
        step = state["step"]
        best = state["best"]
        print(f"resumed at step {step}", flush=True)
    log = open(args.log, "a") if args.log else None

    def report(line):
        print(line, flush=True)
        if log:
            log.write(line + "\n")
            log.flush()

    if step == 0:
        report(f"# {train.frames} training frames ({train.frames * 1024 / 44100 / 3600:.2f} h), "
               f"{valid.frames} validation frames; {sum(p.numel() for p in net.parameters())} parameters")
        report("step\ttrain_loss\tvalid_loss\tvalid_voice_db\tvalid_rest_db\tseconds")
        vl, vv, vr = validate(net, valid, spread)
        report(f"0\t-\t{vl:.5f}\t{vv:.2f}\t{vr:.2f}\t0")
        best = {"loss": vl, "step": 0, "net": {k: v.clone() for k, v in net.state_dict().items()}}
    started, running, count = time.time(), 0.0, 0
    net.train()
    while step < args.steps:
        # The loss over a random quarter of the bins: an unbiased estimate at a quarter of the work.
        bins = torch.tensor(sorted(rng.sample(range(train.bins), max(1, train.bins // 4))))
        x, c = train.batch(rng, args.batch, bins)
        loss, _, _, _ = loss_of(net, x, c, spread[:, bins])
        opt.zero_grad()
        loss.backward()
        torch.nn.utils.clip_grad_norm_(net.parameters(), 1.0)
        opt.step()
        sched.step()
        step += 1
        running, count = running + float(loss), count + 1
        if step % args.validate_every == 0 or step == args.steps:
            vl, vv, vr = validate(net, valid, spread)
            report(f"{step}\t{running / count:.5f}\t{vl:.5f}\t{vv:.2f}\t{vr:.2f}\t{time.time() - started:.0f}")
            running, count = 0.0, 0
            if vl < best["loss"]:
                best = {"loss": vl, "step": step, "net": {k: v.clone() for k, v in net.state_dict().items()}}
            if args.checkpoint:
                torch.save({"net": net.state_dict(), "opt": opt.state_dict(), "sched": sched.state_dict(),
                            "rng": rng.getstate(), "torch_rng": torch.get_rng_state(), "step": step,
                            "best": best},
                           args.checkpoint + ".tmp")
                os.replace(args.checkpoint + ".tmp", args.checkpoint)
    net.load_state_dict(best["net"])
    net.save(args.out)
    report(f"# wrote {args.out}: the weights of step {best['step']}, validation loss {best['loss']:.5f}")


if __name__ == "__main__":
    main()
