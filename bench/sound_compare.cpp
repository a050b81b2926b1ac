#include "bench/sound_compare.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numeric>

namespace vxbench {
namespace {

constexpr int kFrame = 4096;
constexpr int kChromaHop = 2048;
constexpr int kFluxFrame = 1024;
constexpr int kFluxHop = 512;
constexpr double kLowestHz = 55;
constexpr double kHighestHz = 5000;
constexpr double kBinCents = 2;  // the long-term spectrum's resolution
constexpr int kWidestShiftCents = 150;
constexpr double kFluxLagSeconds = 0.07;
// The onsets are taken below this frequency, where notes rather than the 8-bit output's
// noise and the driver's aliasing change, from magnitudes above a floor (a quiet hiss).
constexpr double kFluxHighestHz = 4000;
constexpr double kFluxFloor = 5;
constexpr double kFluxCompression = 1;
constexpr double kSilence = 1e-6;  // a frame's energy below this is left out of the chroma

// Magnitude spectra of frames of `size` samples every `hop`, Hann-windowed.
class Spectra {
 public:
  explicit Spectra(int size) : size_(size), in_(static_cast<size_t>(size)) {
    out_ = fftwf_alloc_complex(static_cast<size_t>(size / 2 + 1));
    plan_ = fftwf_plan_dft_r2c_1d(size, in_.data(), out_, FFTW_ESTIMATE);
    for (int i = 0; i < size; ++i) {
      window_.push_back(static_cast<float>(0.5 - 0.5 * std::cos(2 * M_PI * i / size)));
    }
  }
  ~Spectra() {
    fftwf_destroy_plan(plan_);
    fftwf_free(out_);
  }
  Spectra(const Spectra&) = delete;
  Spectra& operator=(const Spectra&) = delete;

  // The magnitudes of bins 0..size/2 of the frame starting at `from`.
  std::vector<double> at(const std::vector<float>& x, size_t from) {
    for (int i = 0; i < size_; ++i) {
      const size_t k = from + static_cast<size_t>(i);
      in_[static_cast<size_t>(i)] = k < x.size() ? x[k] * window_[static_cast<size_t>(i)] : 0;
    }
    fftwf_execute(plan_);
    std::vector<double> m(static_cast<size_t>(size_ / 2 + 1));
    for (size_t b = 0; b < m.size(); ++b) {
      m[b] = std::hypot(out_[b][0], out_[b][1]);
    }
    return m;
  }

 private:
  int size_;
  std::vector<float> in_;
  std::vector<float> window_;
  fftwf_complex* out_;
  fftwf_plan plan_;
};

double hz_of_bin(size_t bin, int size, double rate) {
  return static_cast<double>(bin) * rate / size;
}

// The long-term spectrum on a scale of kBinCents from kLowestHz, log-compressed.
std::vector<double> long_term(const std::vector<float>& x, double rate) {
  const int bins = static_cast<int>(1200 * std::log2(kHighestHz / kLowestHz) / kBinCents);
  std::vector<double> sum(kFrame / 2 + 1);
  Spectra s(kFrame);
  for (size_t from = 0; from + kFrame <= x.size(); from += kChromaHop) {
    const std::vector<double> m = s.at(x, from);
    for (size_t b = 0; b < m.size(); ++b) {
      sum[b] += m[b];
    }
  }
  std::vector<double> out(static_cast<size_t>(bins));
  for (int i = 0; i < bins; ++i) {
    const double hz = kLowestHz * std::exp2(i * kBinCents / 1200);
    const double pos = hz * kFrame / rate;
    const size_t b = static_cast<size_t>(pos);
    if (b + 1 >= sum.size()) {
      break;
    }
    const double t = pos - static_cast<double>(b);
    out[static_cast<size_t>(i)] = std::log1p(sum[b] * (1 - t) + sum[b + 1] * t);
  }
  return out;
}

double pearson(const std::vector<double>& a, const std::vector<double>& b, int lag) {
  double sa = 0;
  double sb = 0;
  double saa = 0;
  double sbb = 0;
  double sab = 0;
  int n = 0;
  for (int i = 0; i < static_cast<int>(a.size()); ++i) {
    const int j = i + lag;
    if (j < 0 || j >= static_cast<int>(b.size())) {
      continue;
    }
    const double x = a[static_cast<size_t>(i)];
    const double y = b[static_cast<size_t>(j)];
    sa += x;
    sb += y;
    saa += x * x;
    sbb += y * y;
    sab += x * y;
    ++n;
  }
  if (n < 2) {
    return 0;
  }
  const double cov = sab - sa * sb / n;
  const double va = saa - sa * sa / n;
  const double vb = sbb - sb * sb / n;
  return va > 0 && vb > 0 ? cov / std::sqrt(va * vb) : 0;
}

double pitch_shift(const std::vector<float>& a, const std::vector<float>& b, double rate) {
  const std::vector<double> la = long_term(a, rate);
  const std::vector<double> lb = long_term(b, rate);
  const int widest = static_cast<int>(kWidestShiftCents / kBinCents);
  std::vector<double> r;
  for (int lag = -widest; lag <= widest; ++lag) {
    r.push_back(pearson(la, lb, lag));
  }
  const size_t best = static_cast<size_t>(std::max_element(r.begin(), r.end()) - r.begin());
  double offset = 0;
  if (best > 0 && best + 1 < r.size()) {
    const double den = r[best - 1] - 2 * r[best] + r[best + 1];
    offset = den != 0 ? 0.5 * (r[best - 1] - r[best + 1]) / den : 0;
  }
  // At lag k, a's bin i lines up with b's bin i + k: b lies k bins sharp.
  return (static_cast<double>(best) - widest + offset) * kBinCents;
}

std::vector<std::array<double, 12>> chroma(const std::vector<float>& x, double rate) {
  std::vector<std::array<double, 12>> out;
  Spectra s(kFrame);
  for (size_t from = 0; from + kFrame <= x.size(); from += kChromaHop) {
    const std::vector<double> m = s.at(x, from);
    std::array<double, 12> c{};
    for (size_t b = 1; b < m.size(); ++b) {
      const double hz = hz_of_bin(b, kFrame, rate);
      if (hz < kLowestHz || hz > kHighestHz) {
        continue;
      }
      const long pc = std::lround(12 * std::log2(hz / 440.0));
      c[static_cast<size_t>(((pc % 12) + 12) % 12)] += m[b] * m[b];
    }
    out.push_back(c);
  }
  return out;
}

std::vector<double> flux(const std::vector<float>& x, double rate) {
  std::vector<double> out;
  Spectra s(kFluxFrame);
  std::vector<double> last;
  const size_t top = static_cast<size_t>(kFluxHighestHz * kFluxFrame / rate);
  for (size_t from = 0; from + kFluxFrame <= x.size(); from += kFluxHop) {
    std::vector<double> m = s.at(x, from);
    m.resize(std::min(m.size(), top));
    for (double& v : m) {
      v = std::log1p(kFluxCompression * std::max(0.0, v - kFluxFloor));
    }
    double f = 0;
    for (size_t b = 0; b < m.size() && !last.empty(); ++b) {
      f += std::max(0.0, m[b] - last[b]);
    }
    out.push_back(f);
    last = std::move(m);
  }
  return out;
}

// The onsets are measured on both at one loudness.
std::vector<float> at_unit_rms(const std::vector<float>& x) {
  double sum = 0;
  for (const float v : x) {
    sum += static_cast<double>(v) * v;
  }
  const double rms = x.empty() ? 0 : std::sqrt(sum / static_cast<double>(x.size()));
  std::vector<float> out(x);
  if (rms > 0) {
    for (float& v : out) {
      v = static_cast<float>(v / rms);
    }
  }
  return out;
}

}  // namespace

SoundComparison compare_sound(const std::vector<float>& first, const std::vector<float>& second,
                              double rate_hz) {
  SoundComparison c;
  c.pitch_shift_cents = pitch_shift(first, second, rate_hz);

  const auto ca = chroma(first, rate_hz);
  const auto cb = chroma(second, rate_hz);
  double sum = 0;
  int frames = 0;
  for (size_t i = 0; i < std::min(ca.size(), cb.size()); ++i) {
    const double aa = std::inner_product(ca[i].begin(), ca[i].end(), ca[i].begin(), 0.0);
    const double bb = std::inner_product(cb[i].begin(), cb[i].end(), cb[i].begin(), 0.0);
    if (aa < kSilence || bb < kSilence) {
      continue;
    }
    sum += std::inner_product(ca[i].begin(), ca[i].end(), cb[i].begin(), 0.0) / std::sqrt(aa * bb);
    ++frames;
  }
  c.chroma_similarity = frames > 0 ? sum / frames : 0;

  const std::vector<double> fa = flux(at_unit_rms(first), rate_hz);
  const std::vector<double> fb = flux(at_unit_rms(second), rate_hz);
  const int widest = static_cast<int>(kFluxLagSeconds * rate_hz / kFluxHop);
  c.onset_correlation = -1;
  for (int lag = -widest; lag <= widest; ++lag) {
    c.onset_correlation = std::max(c.onset_correlation, pearson(fa, fb, lag));
  }
  return c;
}

}  // namespace vxbench
