// The exponential and the natural logarithm over a block of values, for the
// conformal projections' point loops, which take them per point (the
// isometric latitude, the cone's t^n, the oblique Mercator's Q and v). As
// with the block sine and cosine,
// a library call per point keeps a loop from running four points at a
// time and spills what it holds; here both are plain arithmetic written
// once for `double` and for `Lanes`.
//
// Accuracy: every result within one unit in the last place of the exact
// value. The logarithm splits x = 2^e m, m in [sqrt(1/2), sqrt(2)), and
// takes log(1 + f) = f - f^2/2 + s (f^2/2 + R(s^2)) with s = f / (2 + f):
// f^2 is squared exactly (Dekker's split) and the leading terms are summed
// with their rounding errors carried, so that only the final addition
// rounds at the last place. The exponential reduces x = k ln 2 + r (ln 2 in
// two pieces, the first short enough that k times it is exact), carries the
// reduction's error as a tail of r, and sums 1 + r with its rounding error.
// Both polynomials are Taylor series, cut where the next term is below
// 2^-57 of the result (the exponential's at r = -ln 2 / 2; the
// logarithm's below 2^-65).
//
// Arguments outside the handled range (the logarithm: positive normal
// numbers; the exponential: -708 to 709, where 2^k stays a normal number)
// get the library's values.
#ifndef PE_SRC_NUMERICS_BLOCK_EXP_LOG_H
#define PE_SRC_NUMERICS_BLOCK_EXP_LOG_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "numerics/lanes.h"

namespace pe_math {

constexpr double exp_low = -708.0, exp_high = 709.0;

namespace exp_log_detail {

constexpr double ln2_hi = 0x1.62e42fefa38p-1;  // ln 2, first 42 bits
constexpr double ln2_lo = 0x1.ef35793c7673p-45;
constexpr double inv_ln2 = 0x1.71547652b82fep+0;
constexpr double sqrt2 = 1.4142135623730951;
constexpr double round_shift = 0x1.8p+52;  // rounds to an integer kept in the low bits
constexpr std::uint64_t fraction_bits = 0x000FFFFFFFFFFFFFULL;
constexpr std::uint64_t one_bits = 0x3FF0000000000000ULL;
constexpr std::uint64_t two_52_bits = 0x4330000000000000ULL;

// x = 2^e m with m in [1, 2), for a positive normal x.
inline void exponent_and_fraction(double x, double &e, double &m) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  e = static_cast<double>(static_cast<std::int64_t>(b >> 52) - 1023);
  b = (b & fraction_bits) | one_bits;
  std::memcpy(&m, &b, sizeof m);
}

// v 2^k, k an integer in [-1022, 1023] held in the low bits of shifted
// (k + round_shift).
inline double times_power_of_two(double v, double shifted) {
  std::uint64_t q;
  std::memcpy(&q, &shifted, sizeof q);
  q = (q + 1023U) << 52;
  double scale;
  std::memcpy(&scale, &q, sizeof scale);
  return v * scale;
}

#if PE_LANES_SSE2
inline void exponent_and_fraction(Lanes x, Lanes &e, Lanes &m) {
  const __m128i fraction = _mm_set1_epi64x(static_cast<long long>(fraction_bits));
  const __m128i one = _mm_set1_epi64x(static_cast<long long>(one_bits));
  const __m128i two_52 = _mm_set1_epi64x(static_cast<long long>(two_52_bits));
  const __m128d bias = _mm_set1_pd(0x1p52 + 1023.0);
  for (int h = 0; h < 2; ++h) {
    __m128i b = _mm_castpd_si128(x.v[h]);
    // The biased exponent in the fraction of 2^52, then 2^52 + 1023 off.
    __m128d biased = _mm_castsi128_pd(_mm_or_si128(_mm_srli_epi64(b, 52), two_52));
    e.v[h] = _mm_sub_pd(biased, bias);
    m.v[h] = _mm_castsi128_pd(_mm_or_si128(_mm_and_si128(b, fraction), one));
  }
}

inline Lanes times_power_of_two(Lanes v, Lanes shifted) {
  const __m128i bias = _mm_set1_epi64x(1023);
  Lanes r;
  for (int h = 0; h < 2; ++h) {
    __m128i q = _mm_slli_epi64(_mm_add_epi64(_mm_castpd_si128(shifted.v[h]), bias), 52);
    r.v[h] = _mm_mul_pd(v.v[h], _mm_castsi128_pd(q));
  }
  return r;
}
#else
inline void exponent_and_fraction(Lanes x, Lanes &e, Lanes &m) {
  for (int i = 0; i < Lanes::count; ++i) exponent_and_fraction(x.v[i], e.v[i], m.v[i]);
}

inline Lanes times_power_of_two(Lanes v, Lanes shifted) {
  Lanes r;
  for (int i = 0; i < Lanes::count; ++i) r.v[i] = times_power_of_two(v.v[i], shifted.v[i]);
  return r;
}
#endif

}  // namespace exp_log_detail

// log x for a positive normal x (other arguments give unspecified values).
template <class T>
inline T log_normal(T x) {
  using namespace exp_log_detail;
  T e, m;
  exponent_and_fraction(x, e, m);
  auto big = m > sqrt2;
  m = select(big, 0.5 * m, m);
  e = e + select(big, T(1.0), T(0.0));
  T f = m - 1.0;  // exact
  T s = f / (2.0 + f);
  T z = s * s;
  T r =
      z *
      (2.0 / 3 +
       z * (2.0 / 5 +
            z * (2.0 / 7 +
                 z * (2.0 / 9 +
                      z * (2.0 / 11 +
                           z * (2.0 / 13 +
                                z * (2.0 / 15 +
                                     z * (2.0 / 17 + z * (2.0 / 19 + z * (2.0 / 21 + z * (2.0 / 23)))))))))));
  // f^2 / 2 = half + half_lo exactly.
  T sq, sq_lo;
  two_product(f, f, sq, sq_lo);
  T half = 0.5 * sq, half_lo = 0.5 * sq_lo;
  T small = s * (half + r) - half_lo + e * ln2_lo;
  T a, a_err, b, b_err;
  two_sum(f, -half, a, a_err);
  two_sum(e * ln2_hi, a, b, b_err);  // e ln2_hi is exact
  return b + ((b_err + a_err) + small);
}

// exp x for exp_low <= x <= exp_high.
template <class T>
inline T exp_bounded(T x) {
  using namespace exp_log_detail;
  T shifted = x * inv_ln2 + round_shift;
  T k = shifted - round_shift;
  T r0 = x - k * ln2_hi;  // exact
  T r, r_lo;
  two_sum(r0, -(k * ln2_lo), r, r_lo);
  T p = r * r *
        (1.0 / 2 +
         r * (1.0 / 6 +
              r * (1.0 / 24 +
                   r * (1.0 / 120 +
                        r * (1.0 / 720 +
                             r * (1.0 / 5040 +
                                  r * (1.0 / 40320 +
                                       r * (1.0 / 362880 +
                                            r * (1.0 / 3628800 +
                                                 r * (1.0 / 39916800 + r * (1.0 / 479001600 +
                                                                            r * (1.0 / 6227020800))))))))))));
  T one_r, one_r_err;
  two_sum(T(1.0), r, one_r, one_r_err);
  T v = one_r + (one_r_err + (p + r_lo * (1.0 + r)));
  return times_power_of_two(v, shifted);
}

// out[i] = log(x[i]) for i < n, four at a time; x does not overlap out.
void log_block(const double *x, double *out, std::size_t n);

// out[i] = exp(x[i]) for i < n, four at a time; x does not overlap out.
void exp_block(const double *x, double *out, std::size_t n);

}  // namespace pe_math

#endif
