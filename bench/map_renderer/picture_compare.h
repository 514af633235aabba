// Two pictures of the same scene, one drawn through the toolkit and one by
// a peer, compared before a pair is timed: the rasterisers' antialiasing
// may differ along edges, not in what they cover, so the painted coverage
// (alpha summed) must agree to 0.25% and pixels differing by more than half
// their range must be under one in 10,000 painted, unless the caller allows
// more for a reason it gives. Where both sides hand the same rasteriser the
// same paths, the pictures must be equal byte for byte instead. A pair whose
// pictures agree is then timed in turns in one loop.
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

// Both bitmaps 32-bit and of one size, equal in every byte of every pixel;
// `why` says how many differ when not.
inline bool same_bytes(const SkBitmap& a, const SkBitmap& b, char* why, std::size_t why_size)
{
  if (a.width() != b.width() || a.height() != b.height()) {
    std::snprintf(why, why_size, "pictures of different sizes");
    return false;
  }
  long differ = 0;
  const std::size_t row = std::size_t(a.width()) * 4;
  for (std::size_t y = 0; y < std::size_t(a.height()); ++y) {
    const auto* p = static_cast<const unsigned char*>(a.getPixels()) + y * a.rowBytes();
    const auto* q = static_cast<const unsigned char*>(b.getPixels()) + y * b.rowBytes();
    for (std::size_t x = 0; x < row; ++x)
      differ += p[x] != q[x];
  }
  if (differ == 0)
    return true;
  std::snprintf(why, why_size, "pictures differ in %ld bytes", differ);
  return false;
}

// Draws once with each side and times the two in turns when `agree` finds
// what `ours` drew into `ours_picture` and what `peer` drew into
// `peer_picture` alike (the state skipped with the difference when not);
// items are what both sides do in one iteration.
template <typename Agree, typename Ours, typename Peer>
void time_if_agreeing(benchmark::State& state, const SkBitmap& ours_picture,
                      const SkBitmap& peer_picture, Agree&& agree, Ours&& ours, Peer&& peer,
                      std::int64_t items)
{
  ours();
  peer();
  char why[160];
  if (!agree(ours_picture, peer_picture, why, sizeof why)) {
    state.SkipWithError(why);
    return;
  }
  bench_pair::Paired_clock clock;
  for (auto _ : state)
    clock.turn(state, ours, peer);
  clock.report(state);
  state.SetItemsProcessed(state.iterations() * items);
}

// Timed when the pictures agree in coverage (same_picture).
template <typename Ours, typename Peer>
void time_if_same_picture(benchmark::State& state, const SkBitmap& ours_picture,
                          const SkBitmap& peer_picture, Ours&& ours, Peer&& peer,
                          std::int64_t items, double coverage_share = 0.0025,
                          long far_per_painted = 10000)
{
  const auto agree = [&](const SkBitmap& a, const SkBitmap& b, char* why, std::size_t size) {
    return same_picture(a, b, why, size, coverage_share, far_per_painted);
  };
  time_if_agreeing(state, ours_picture, peer_picture, agree, ours, peer, items);
}

// Timed when the pictures are equal byte for byte (same_bytes).
template <typename Ours, typename Peer>
void time_if_same_bytes(benchmark::State& state, const SkBitmap& ours_picture,
                        const SkBitmap& peer_picture, Ours&& ours, Peer&& peer, std::int64_t items)
{
  time_if_agreeing(state, ours_picture, peer_picture, same_bytes, ours, peer, items);
}

} // namespace bench_picture
