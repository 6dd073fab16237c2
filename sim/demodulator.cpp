// SPDX-License-Identifier: GPL-2.0-or-later
// SPDX-FileCopyrightText: 2026 The blindscan authors
// The demodulator's view of a satellite's carriers.
#include "sim/demodulator.h"

#include <algorithm>
#include <string>

namespace blindscan_sim {

namespace {

// splitmix64: a small generator whose every seed gives a good sequence.
class draws {
 public:
  // The same seed always yields the same sequence, and every report's repeatability rests on that.
  explicit draws(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }
  // Uniform in [-bound, bound].
  int64_t within(int64_t bound) {
    // bound must not be negative. A bound of 0 gives a span of 1 and always returns 0; a bound of
    // 2000 gives a span of 4001 and values from -2000 to 2000.
    const uint64_t span = static_cast<uint64_t>(bound) * 2 + 1;
    return static_cast<int64_t>(next() % span) - bound;
  }
  bool one_in(uint32_t n) { return next() % n == 0; }
  template <size_t N>
  const char* among(const char* const (&choices)[N]) {
    return choices[next() % N];
  }

 private:
  uint64_t state_;
};

// Mixes the run's seed with the carrier's frequency and each byte of its polarisation. An entry
// therefore keeps its draws whatever else the list holds, and two entries alike in both get the
// same draws.
uint64_t carrier_seed(uint32_t seed, const channel& c) {
  uint64_t h = seed * 0x100000001b3u ^ static_cast<uint64_t>(c.frequency_khz);
  for (const char letter : c.polarization) h = (h ^ static_cast<unsigned char>(letter)) * 0x100000001b3u;
  return h;
}

bool unknown(const std::string& code) { return code.empty() || code == "AUTO"; }

// The codes a lock reports.
void lock_codes(channel& c, draws& d) {
  static const char* const kRolloffs[] = {"35", "25", "20"};
  static const char* const kPilots[] = {"ON", "OFF"};
  static const char* const kDvbsRates[] = {"1/2", "2/3", "3/4", "5/6", "7/8"};
  static const char* const kQpskRates[] = {"1/2", "3/5", "2/3", "3/4", "4/5", "5/6", "8/9", "9/10"};
  static const char* const k8pskRates[] = {"3/5", "2/3", "3/4", "5/6", "8/9", "9/10"};
  // The DVB-S codes are set even when the list gives other ones; a listed FEC is kept, and only an
  // unknown one is drawn.
  if (c.delivery_system == "DVBS") {
    c.rolloff = "35";
    c.pilot = "OFF";
    if (unknown(c.inner_fec)) c.inner_fec = d.among(kDvbsRates);
    return;
  }
  // Delivery systems other than DVBS and DVBS2 keep every code as listed and consume no draws
  // here.
  if (c.delivery_system != "DVBS2") return;
  if (unknown(c.rolloff)) c.rolloff = d.among(kRolloffs);
  if (unknown(c.pilot)) c.pilot = d.among(kPilots);
  if (unknown(c.inner_fec)) {
    // Any modulation other than PSK/8, including an empty one, draws from the QPSK rates.
    c.inner_fec = c.modulation == "PSK/8" ? d.among(k8pskRates) : d.among(kQpskRates);
  }
}

// The carrier's frequency and symbol rate with this report's errors.
void estimate(channel& c, int32_t offset_khz, draws& d) {
  // A symbol rate of 27500000 gives a frequency bound of 27 kHz and a rate bound of 13750. Below
  // 1000000 the frequency bound stays at 1 kHz, while a rate under 2000 gets a rate bound of 0 and
  // so no rate error.
  const int64_t frequency_bound = std::max<int64_t>(1, c.symbol_rate / kSymbolRatePerKhzOfError);
  c.frequency_khz += offset_khz + d.within(frequency_bound);
  c.symbol_rate += d.within(c.symbol_rate / kSymbolRateErrorDivisor);
}

bool measurable(const channel& c) {
  // Checked before any draw, so such entries consume no draws and are never counted as missed.
  return c.frequency_khz > 0 && c.frequency_khz <= INT32_MAX && c.symbol_rate > 0 &&
         c.symbol_rate <= INT32_MAX;
}

}  // namespace

int32_t lnb_offset_khz(const demodulator& d) {
  if (d.lnb_offset_khz) return *d.lnb_offset_khz;
  // Uses a fresh generator on the bare seed and takes its first draw, so the offset does not
  // depend on the channels.
  draws offset(d.seed);
  return static_cast<int32_t>(offset.within(kMaxLnbOffsetKhz));
}

measured_channels measure(const std::vector<channel>& channels, const demodulator& d) {
  measured_channels result;
  if (d.exact) {
    result.channels = channels;
    return result;
  }
  const int32_t offset = lnb_offset_khz(d);
  for (const channel& listed : channels) {
    if (!measurable(listed)) {
      result.channels.push_back(listed);
      continue;
    }
    draws draw(carrier_seed(d.seed, listed));
    // The order of draws (miss, double, codes, errors) determines each carrier's report. The miss
    // draw is taken only for narrow carriers, because the && skips it for wide ones.
    if (listed.symbol_rate < kNarrowSymbolRate && draw.one_in(kMissOneIn)) {
      ++result.missed;
      continue;
    }
    const bool twice = draw.one_in(kDoubleOneIn);
    channel found = listed;
    lock_codes(found, draw);
    // The copy is taken after the codes are drawn, so a second report shares the first's codes but
    // gets its own estimate errors.
    channel again = found;
    estimate(found, offset, draw);
    result.channels.push_back(found);
    if (twice) {
      estimate(again, offset, draw);
      // A neighbouring step: never the very same frequency.
      if (again.frequency_khz == found.frequency_khz) ++again.frequency_khz;
      result.channels.push_back(again);
      ++result.doubled;
    }
  }
  return result;
}

}  // namespace blindscan_sim
