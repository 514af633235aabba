// Sine and cosine of the bounded angles a projection's point loop takes
// (latitudes, folded longitudes times a cone constant), evaluated over a
// whole block of points. The library's sin and sincos are calls that no
// loop can vectorise and that spill every live register; here the reduction
// and the polynomials are plain arithmetic written once for `double` and
// for `Lanes`, so that a block runs four points at a time.
//
// Accuracy: every result is within one unit in the last place of the exact
// value (faithful rounding), so it differs from a correctly rounded library
// result at most in the last bit. The argument is reduced by pi/2 in three
// pieces (33 + 33 + 53 bits; the first two times the quotient are exact for
// the bounded quotients here) into a head and a tail; the cosine squares
// the head exactly (Dekker's split, no fused multiply-add), so that
// 1 - r^2/2 keeps its last bit. The polynomials are the Taylor series, cut
// where the next term is below 2^-62 of the result on |r| <= pi/4.
//
// Arguments with |x| > trig_bound, infinities and NaN are outside the
// reduction's range: the block functions give those points the library's
// own values.
#ifndef PE_SRC_NUMERICS_BOUNDED_TRIG_H
#define PE_SRC_NUMERICS_BOUNDED_TRIG_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "numerics/lanes.h"

namespace pe_math {

// Largest |x| the reduction handles: quotients up to 41, whose products with
// the 33-bit pieces of pi/2 are exact.
constexpr double trig_bound = 64.0;

namespace trig_detail {

constexpr double two_over_pi = 0x1.45f306dc9c883p-1;
constexpr double pio2_1 = 0x1.921fb544p+0;        // pi/2, first 33 bits
constexpr double pio2_2 = 0x1.0b4611a6p-34;       // the next 33
constexpr double pio2_3 = 0x1.3198a2e037073p-69;  // the next 53
// Adding 1.5 * 2^52 rounds to an integer and leaves it, two's complement,
// in the low bits of the sum.
constexpr double round_shift = 0x1.8p+52;

// The quadrant's value: the sine or the cosine of the reduced argument by
// bit 0 of (quotient + offset), negated by bit 1. shifted is the quotient
// plus round_shift.
inline double quadrant(double shifted, std::uint64_t offset, double s, double c) {
  std::uint64_t q;
  std::memcpy(&q, &shifted, sizeof q);
  q += offset;
  double v = (q & 1U) != 0 ? c : s;
  return (q & 2U) != 0 ? -v : v;
}

#if PE_LANES_SSE2
inline __m128d quadrant2(__m128d shifted, __m128i offset, __m128d s, __m128d c) {
  __m128i q = _mm_add_epi64(_mm_castpd_si128(shifted), offset);
  __m128d odd = _mm_castsi128_pd(_mm_sub_epi64(_mm_setzero_si128(), _mm_and_si128(q, _mm_set1_epi64x(1))));
  __m128d sign = _mm_and_pd(_mm_castsi128_pd(_mm_slli_epi64(q, 62)), _mm_set1_pd(-0.0));
  return _mm_xor_pd(_mm_or_pd(_mm_and_pd(odd, c), _mm_andnot_pd(odd, s)), sign);
}
inline Lanes quadrant(Lanes shifted, std::uint64_t offset, Lanes s, Lanes c) {
  __m128i o = _mm_set1_epi64x(static_cast<long long>(offset));
  return {quadrant2(shifted.v[0], o, s.v[0], c.v[0]), quadrant2(shifted.v[1], o, s.v[1], c.v[1])};
}
#else
inline Lanes quadrant(Lanes shifted, std::uint64_t offset, Lanes s, Lanes c) {
  Lanes r;
  for (int i = 0; i < Lanes::count; ++i) r.v[i] = quadrant(shifted.v[i], offset, s.v[i], c.v[i]);
  return r;
}
#endif

// sin(r + lo) and cos(r + lo) for |r| <= pi/4 (a little over where the
// quotient rounded), |lo| within the last bits of r.
template <class T>
inline T sin_near_zero(T r, T lo) {
  T z = r * r;
  T p = -1.0 / 6 +
        z * (1.0 / 120 +
             z * (-1.0 / 5040 +
                  z * (1.0 / 362880 +
                       z * (-1.0 / 39916800 + z * (1.0 / 6227020800 + z * (-1.0 / 1307674368000 +
                                                                           z * (1.0 / 355687428096000)))))));
  // cos r ~ 1 - z/2 carries the tail; r stays as it is for r = -0.
  T s = r + ((r * z) * p + lo * (1.0 - 0.5 * z));
  return select(r == 0.0, r, s);
}

template <class T>
inline T cos_near_zero(T r, T lo) {
  T z, z_lo;
  two_product(r, r, z, z_lo);  // r^2 = z + z_lo exactly
  T q = 1.0 / 24 +
        z * (-1.0 / 720 +
             z * (1.0 / 40320 +
                  z * (-1.0 / 3628800 + z * (1.0 / 479001600 + z * (-1.0 / 87178291200 +
                                                                    z * (1.0 / 20922789888000 +
                                                                         z * (-1.0 / 6402373705728000)))))));
  T half = 0.5 * z;
  T w = 1.0 - half;
  T w_err = (1.0 - w) - half;  // exact: w >= 0.69
  return w + ((w_err - 0.5 * z_lo) + ((z * z) * q - r * lo));
}

// x = k pi/2 + r + lo, |r| <= pi/4 a little over; returns k + round_shift,
// which holds the quadrant in its low bits.
template <class T>
inline T reduce(T x, T &r, T &lo) {
  T shifted = x * two_over_pi + round_shift;
  T k = shifted - round_shift;
  T t = x - k * pio2_1;  // exact
  T w = k * pio2_2;      // exact
  r = t - w;
  T back = r - t;
  lo = ((t - (r - back)) - (w + back)) - k * pio2_3;
  return shifted;
}

}  // namespace trig_detail

// Sine and cosine of x, |x| <= trig_bound (other arguments give unspecified
// values; the block functions below sort them out).
template <class T>
inline void sin_cos_bounded(T x, T &sine, T &cosine) {
  using namespace trig_detail;
  T r, lo;
  T shifted = reduce(x, r, lo);
  T s = sin_near_zero(r, lo), c = cos_near_zero(r, lo);
  sine = quadrant(shifted, 0, s, c);
  cosine = quadrant(shifted, 1, s, c);
}

template <class T>
inline T sin_bounded(T x) {
  using namespace trig_detail;
  T r, lo;
  T shifted = reduce(x, r, lo);
  return quadrant(shifted, 0, sin_near_zero(r, lo), cos_near_zero(r, lo));
}

// sine[i] = sin(x[i]) for i < n, four at a time. x must not overlap sine:
// the points outside the bound are taken from it again at the end.
void sin_block(const double *x, double *sine, std::size_t n);

// sine[i], cosine[i] = sin(x[i]), cos(x[i]) for i < n; x overlaps neither
// output.
void sin_cos_block(const double *x, double *sine, double *cosine, std::size_t n);

}  // namespace pe_math

#endif
