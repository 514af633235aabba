// Two pictures of the same scene, one drawn through the toolkit and one by
// a peer, compared before a pair is timed: the rasterisers' antialiasing
// may differ along edges, not in what they cover, so the painted coverage
// (alpha summed) must agree to 0.25% and pixels differing by more than half
// their range must be under one in 10,000 painted, unless the caller allows
// more for a reason it gives. A pair whose pictures agree is then timed in
// turns in one loop.
#pragma once

#include "../paired_timing.h"

#include "platform/sk_bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace bench_picture {

// Both bitmaps 32-bit and of one size; `why` says how they differ when not.
inline bool same_picture(const SkBitmap& a, const SkBitmap& b, char* why, std::size_t why_size,
                         double coverage_share = 0.0025, long far_per_painted = 10000)
{
  if (a.width() != b.width() || a.height() != b.height()) {
    std::snprintf(why, why_size, "pictures of different sizes");
    return false;
  }
  double alpha_a = 0, alpha_b = 0;
  long painted = 0, far = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* p = static_cast<const unsigned char*>(a.getPixels()) + y * a.rowBytes();
    const auto* q = static_cast<const unsigned char*>(b.getPixels()) + y * b.rowBytes();
    for (int x = 0; x < 4 * a.width(); x += 4) {
      alpha_a += p[x + 3];
      alpha_b += q[x + 3];
      painted += p[x + 3] != 0 || q[x + 3] != 0;
      int worst = 0;
      for (int c = 0; c < 4; ++c)
        worst = std::max(worst, std::abs(int(p[x + c]) - int(q[x + c])));
      far += worst > 128;
    }
  }
  if (painted > 0 && std::fabs(alpha_a - alpha_b) <= coverage_share * std::max(alpha_a, alpha_b) &&
      far < painted / far_per_painted)
    return true;
  std::snprintf(why, why_size, "pictures differ: coverage %.0f against %.0f, %ld of %ld far apart",
                alpha_a, alpha_b, far, painted);
  return false;
}

// Draws once with each side, compares what `ours` drew into `ours_picture`
// with what `peer` drew into `peer_picture`, and times the two in turns
// (the state skipped with the difference when they disagree); items are
// what both sides do in one iteration.
template <typename Ours, typename Peer>
void time_if_same_picture(benchmark::State& state, const SkBitmap& ours_picture,
                          const SkBitmap& peer_picture, Ours&& ours, Peer&& peer,
                          std::int64_t items, double coverage_share = 0.0025,
                          long far_per_painted = 10000)
{
  ours();
  peer();
  char why[160];
  if (!same_picture(ours_picture, peer_picture, why, sizeof why, coverage_share, far_per_painted)) {
    state.SkipWithError(why);
    return;
  }
  bench_pair::Paired_clock clock;
  for (auto _ : state)
    clock.turn(state, ours, peer);
  clock.report(state);
  state.SetItemsProcessed(state.iterations() * items);
}

} // namespace bench_picture
