/*
 * Fits the output as a combination of two known signals, cell by cell, and adds up the energies
 * into four decibel figures. Each call builds one analyser, whose run takes the frames in order
 * and keeps three of them in a ring: the current one and its neighbours. Loading a frame
 * transforms the signals and stores their products, so the fit only has to sum them.
 */
#include "measure/part_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "engine/fft.h"

namespace demo {

namespace {

using tCell = std::complex<double>;

constexpr int kWindow = 2048;
constexpr int kHop = 512;
constexpr int kBins = kWindow / 2 + 1;
constexpr double kRidge = 1e-6;

// The order must match the constructor's list of signals; kSignals is their count.
enum { kVoice, kAccompaniment, kOutput, kSignals };

// Everything the fit needs from one frame: the cells of the three signals in both
// channels, and the products summed over the channels.
struct tFrameRow {
  std::array<std::vector<tCell>, kSignals * 2> cells;  // [signal * 2 + channel][bin]
  std::vector<double> vv, aa;
  std::vector<tCell> va, vy, ay;
  tFrameRow() : vv(kBins), aa(kBins), va(kBins), vy(kBins), ay(kBins) {
    for (auto& c : cells) c.assign(kBins, tCell());
  }
};

class tAnalyser {
 public:
  tAnalyser(const tStereo& v, const tStereo& a, const tStereo& y) : signals_{&v, &a, &y} {
    frames_ = std::min({v.Frames(), a.Frames(), y.Frames()});
    // Frames are centred on multiples of the hop: 1000 samples give 2 + 1 = 3 rows, centred on 0,
    // 512 and 1024. Empty input still gives one silent row.
    rowCount_ = static_cast<int>((frames_ + kHop - 1) / kHop) + 1;
    for (int j = 0; j < kWindow; ++j)
      window_[static_cast<size_t>(j)] = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * j / kWindow));
  }

  tPartChange Run() {
    double voiceIn = 0, voiceOut = 0, accIn = 0, accOut = 0, mixIn = 0, out = 0, residual = 0;
    for (int t = 0; t < rowCount_; ++t) {
      for (int r = t - 1; r <= t + 1; ++r) Load(r);
      const tFrameRow& row = Row(t);
      for (int k = 0; k < kBins; ++k) {
        // Normal equations over the neighbourhood.
        double vv = 0, aa = 0;
        tCell va, vy, ay;
        for (int r = t - 1; r <= t + 1; ++r) {
          // At the last frame the slot for t + 1 may still hold t - 2; skipping keeps that stale
          // row out of the fit.
          if (r < 0 || r >= rowCount_) continue;
          const tFrameRow& n = Row(r);
          for (int b = std::max(0, k - 1); b <= std::min(kBins - 1, k + 1); ++b) {
            vv += n.vv[b], aa += n.aa[b], va += n.va[b], vy += n.vy[b], ay += n.ay[b];
          }
        }
        // The constant keeps the determinant above zero where both parts are silent. Where they
        // are identical, the ridge makes them share: an output equal to either gives about 0.5 for
        // alpha and for beta.
        const double ridge = kRidge * (vv + aa) + 1e-30;
        vv += ridge, aa += ridge;
        const double det = vv * aa - std::norm(va);
        // Cramer's rule on vv*alpha + va*beta = vy and conj(va)*alpha + aa*beta = ay.
        const tCell alpha = (aa * vy - va * ay) / det;
        const tCell beta = (vv * ay - std::conj(va) * vy) / det;

        // The gains come from the neighbourhood but are applied to the centre cell alone, so each
        // cell's energy counts once.
        for (int ch = 0; ch < 2; ++ch) {
          const tCell v = row.cells[kVoice * 2 + ch][k];
          const tCell a = row.cells[kAccompaniment * 2 + ch][k];
          const tCell y = row.cells[kOutput * 2 + ch][k];
          voiceIn += std::norm(v);
          accIn += std::norm(a);
          voiceOut += std::norm(alpha) * std::norm(v);
          accOut += std::norm(beta) * std::norm(a);
          mixIn += std::norm(v + a);
          out += std::norm(y);
          residual += std::norm(y - alpha * v - beta * a);
        }
      }
    }
    // The floors keep the logarithm finite: a silent part reads 0 dB, and a silent output against
    // a mix energy of 1 reads -300 dB.
    auto db = [](double num, double den) { return 10 * std::log10(std::max(num, 1e-30) / std::max(den, 1e-30)); };
    return {db(voiceOut, voiceIn), db(accOut, accIn), db(out, mixIn), db(residual, mixIn)};
  }

 private:
  tFrameRow& Row(int r) { return rows_[static_cast<size_t>((r % 3 + 3) % 3)]; }

  // Computes frame r into the ring unless it is there already.
  void Load(int r) {
    // The range check must come first: r = -1 would index loaded_ with -1.
    if (r < 0 || r >= rowCount_ || loaded_[static_cast<size_t>(r % 3)] == r) return;
    loaded_[static_cast<size_t>(r % 3)] = r;
    tFrameRow& row = Row(r);
    const long start = static_cast<long>(r) * kHop - kWindow / 2;
    for (int s = 0; s < kSignals; ++s)
      for (int ch = 0; ch < 2; ++ch) {
        const std::vector<float>& x = ch == 0 ? signals_[s]->left : signals_[s]->right;
        for (int j = 0; j < kWindow; ++j) {
          const long i = start + j;
          buf_[static_cast<size_t>(j)] = i >= 0 && i < static_cast<long>(frames_)
                                             ? x[static_cast<size_t>(i)] * window_[static_cast<size_t>(j)]
                                             : 0.0f;
        }
        quellar::RealFFT(buf_.data(), kWindow / 2, +1);
        std::vector<tCell>& cells = row.cells[static_cast<size_t>(s * 2 + ch)];
        // The first two values are real, bin 0 and the last bin; the bins between follow as real
        // and imaginary pairs.
        cells[0] = buf_[0];
        cells[kBins - 1] = buf_[1];
        for (int k = 1; k < kBins - 1; ++k) cells[k] = tCell(buf_[2 * k], buf_[2 * k + 1]);
      }
    for (int k = 0; k < kBins; ++k) {
      // Ring rows are reused, so the old sums must be cleared.
      row.vv[k] = row.aa[k] = 0;
      row.va[k] = row.vy[k] = row.ay[k] = 0;
      for (int ch = 0; ch < 2; ++ch) {
        const tCell v = row.cells[kVoice * 2 + ch][k];
        const tCell a = row.cells[kAccompaniment * 2 + ch][k];
        const tCell y = row.cells[kOutput * 2 + ch][k];
        row.vv[k] += std::norm(v);
        row.aa[k] += std::norm(a);
        row.va[k] += std::conj(v) * a;
        row.vy[k] += std::conj(v) * y;
        row.ay[k] += std::conj(a) * y;
      }
    }
  }

  // Borrowed, not owned: the signals must outlive the analyser.
  const tStereo* signals_[kSignals];
  size_t frames_ = 0;
  int rowCount_ = 0;
  std::array<float, kWindow> window_{};
  std::array<float, kWindow> buf_{};
  std::array<tFrameRow, 3> rows_;
  std::array<int, 3> loaded_{-1, -1, -1};
};

}  // namespace

tPartChange MeasurePartChange(const tStereo& voice, const tStereo& accompaniment, const tStereo& output) {
  return tAnalyser(voice, accompaniment, output).Run();
}

}  // namespace demo
