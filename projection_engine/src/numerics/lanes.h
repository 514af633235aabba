// Four doubles computed in step, for per-point code that runs four points at
// a time. With SSE2 each operation is two packed instructions on independent
// registers (two pairs of points whose dependency chains overlap); elsewhere
// it is the scalar operation on each lane. Either way every lane receives
// exactly the IEEE result of the scalar operation, so a function template
// written once and instantiated for `double` and for `Lanes` gives
// bit-identical values (as long as the compiler does not contract a * b + c
// into a fused multiply-add, which baseline x86-64 code never does).
//
// The double overloads (vsqrt, vabs, vmax, select, both) let the same template text
// serve both instantiations.
#ifndef PE_SRC_NUMERICS_LANES_H
#define PE_SRC_NUMERICS_LANES_H

#include <algorithm>
#include <cmath>
#include <cstddef>

// PE_LANES_SSE2 may be set to 0 from outside to build (and test) the
// portable form on an SSE2 machine.
#ifndef PE_LANES_SSE2
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define PE_LANES_SSE2 1
#else
#define PE_LANES_SSE2 0
#endif
#endif
#if PE_LANES_SSE2
#include <emmintrin.h>
#endif

namespace pe_math {

// Scalar forms of the lane operations.
inline double vsqrt(double a) { return std::sqrt(a); }
inline double vabs(double a) { return std::fabs(a); }
// std::max(a, b): b when a < b, else a.
inline double vmax(double a, double b) { return std::max(a, b); }
inline double select(bool m, double a, double b) { return m ? a : b; }
inline bool both(bool a, bool b) { return a && b; }

#if PE_LANES_SSE2

struct Lanes {
  static constexpr int count = 4;
  __m128d v[2];  // lanes 0 and 1, lanes 2 and 3

  Lanes() = default;
  // A double in every lane; implicit, so that constants mix into expressions
  // as they do in scalar code.
  Lanes(double a) : v{_mm_set1_pd(a), _mm_set1_pd(a)} {}  // NOLINT(google-explicit-constructor)
  Lanes(double a0, double a1, double a2, double a3) : v{_mm_set_pd(a1, a0), _mm_set_pd(a3, a2)} {}
  Lanes(__m128d lo, __m128d hi) : v{lo, hi} {}
  // Lane i to out[i].
  void store(double out[4]) const {
    _mm_storeu_pd(out, v[0]);
    _mm_storeu_pd(out + 2, v[1]);
  }
};

// Per-lane truth values (all bits set or clear).
struct Lane_mask {
  __m128d m[2];
};

#define PE_LANES_OP2(name, intrinsic) \
  inline Lanes name(Lanes a, Lanes b) { return {intrinsic(a.v[0], b.v[0]), intrinsic(a.v[1], b.v[1])}; }
#define PE_LANES_CMP(name, intrinsic) \
  inline Lane_mask name(Lanes a, Lanes b) { return {{intrinsic(a.v[0], b.v[0]), intrinsic(a.v[1], b.v[1])}}; }
#define PE_LANES_MASK2(name, intrinsic)                              \
  inline Lane_mask name(Lane_mask a, Lane_mask b) {                  \
    return {{intrinsic(a.m[0], b.m[0]), intrinsic(a.m[1], b.m[1])}}; \
  }

PE_LANES_OP2(operator+, _mm_add_pd)
PE_LANES_OP2(operator-, _mm_sub_pd)
PE_LANES_OP2(operator*, _mm_mul_pd)
PE_LANES_OP2(operator/, _mm_div_pd)
PE_LANES_CMP(operator<, _mm_cmplt_pd)
PE_LANES_CMP(operator<=, _mm_cmple_pd)
PE_LANES_CMP(operator>, _mm_cmpgt_pd)
PE_LANES_CMP(operator==, _mm_cmpeq_pd)
PE_LANES_CMP(operator!=, _mm_cmpneq_pd)
PE_LANES_MASK2(operator&, _mm_and_pd)
PE_LANES_MASK2(operator|, _mm_or_pd)

#undef PE_LANES_OP2
#undef PE_LANES_CMP
#undef PE_LANES_MASK2

inline Lanes operator-(Lanes a) {
  const __m128d sign = _mm_set1_pd(-0.0);
  return {_mm_xor_pd(a.v[0], sign), _mm_xor_pd(a.v[1], sign)};
}
inline Lanes vsqrt(Lanes a) { return {_mm_sqrt_pd(a.v[0]), _mm_sqrt_pd(a.v[1])}; }
inline Lanes vabs(Lanes a) {
  const __m128d sign = _mm_set1_pd(-0.0);
  return {_mm_andnot_pd(sign, a.v[0]), _mm_andnot_pd(sign, a.v[1])};
}
// maxpd(x, y) is x > y ? x : y, so maxpd(b, a) is a < b ? b : a, as std::max.
inline Lanes vmax(Lanes a, Lanes b) { return {_mm_max_pd(b.v[0], a.v[0]), _mm_max_pd(b.v[1], a.v[1])}; }

inline Lane_mask both(Lane_mask a, Lane_mask b) { return a & b; }
// Bit i set when lane i is true.
inline int lane_bits(Lane_mask m) { return _mm_movemask_pd(m.m[0]) | (_mm_movemask_pd(m.m[1]) << 2); }
inline Lanes select(Lane_mask m, Lanes a, Lanes b) {
  return {_mm_or_pd(_mm_and_pd(m.m[0], a.v[0]), _mm_andnot_pd(m.m[0], b.v[0])),
          _mm_or_pd(_mm_and_pd(m.m[1], a.v[1]), _mm_andnot_pd(m.m[1], b.v[1]))};
}

#else

struct Lanes {
  static constexpr int count = 4;
  double v[4];

  Lanes() = default;
  Lanes(double a) : v{a, a, a, a} {}  // NOLINT(google-explicit-constructor)
  Lanes(double a0, double a1, double a2, double a3) : v{a0, a1, a2, a3} {}
  void store(double out[4]) const {
    for (int i = 0; i < count; ++i) out[i] = v[i];
  }
};

struct Lane_mask {
  bool m[4];
};

template <class F>
inline Lanes lanes_map(Lanes a, Lanes b, F f) {
  Lanes r;
  for (int i = 0; i < Lanes::count; ++i) r.v[i] = f(a.v[i], b.v[i]);
  return r;
}
template <class F>
inline Lane_mask lanes_test(Lanes a, Lanes b, F f) {
  Lane_mask r;
  for (int i = 0; i < Lanes::count; ++i) r.m[i] = f(a.v[i], b.v[i]);
  return r;
}

inline Lanes operator+(Lanes a, Lanes b) {
  return lanes_map(a, b, [](double x, double y) { return x + y; });
}
inline Lanes operator-(Lanes a, Lanes b) {
  return lanes_map(a, b, [](double x, double y) { return x - y; });
}
inline Lanes operator*(Lanes a, Lanes b) {
  return lanes_map(a, b, [](double x, double y) { return x * y; });
}
inline Lanes operator/(Lanes a, Lanes b) {
  return lanes_map(a, b, [](double x, double y) { return x / y; });
}
inline Lanes operator-(Lanes a) {
  return lanes_map(a, a, [](double x, double) { return -x; });
}
inline Lanes vsqrt(Lanes a) {
  return lanes_map(a, a, [](double x, double) { return std::sqrt(x); });
}
inline Lanes vabs(Lanes a) {
  return lanes_map(a, a, [](double x, double) { return std::fabs(x); });
}
inline Lanes vmax(Lanes a, Lanes b) {
  return lanes_map(a, b, [](double x, double y) { return std::max(x, y); });
}

inline Lane_mask operator<(Lanes a, Lanes b) {
  return lanes_test(a, b, [](double x, double y) { return x < y; });
}
inline Lane_mask operator<=(Lanes a, Lanes b) {
  return lanes_test(a, b, [](double x, double y) { return x <= y; });
}
inline Lane_mask operator>(Lanes a, Lanes b) {
  return lanes_test(a, b, [](double x, double y) { return x > y; });
}
inline Lane_mask operator==(Lanes a, Lanes b) {
  return lanes_test(a, b, [](double x, double y) { return x == y; });
}
inline Lane_mask operator!=(Lanes a, Lanes b) {
  return lanes_test(a, b, [](double x, double y) { return x != y; });
}
inline Lane_mask operator&(Lane_mask a, Lane_mask b) {
  Lane_mask r;
  for (int i = 0; i < Lanes::count; ++i) r.m[i] = a.m[i] && b.m[i];
  return r;
}
inline Lane_mask operator|(Lane_mask a, Lane_mask b) {
  Lane_mask r;
  for (int i = 0; i < Lanes::count; ++i) r.m[i] = a.m[i] || b.m[i];
  return r;
}
inline Lane_mask both(Lane_mask a, Lane_mask b) { return a & b; }
inline int lane_bits(Lane_mask m) {
  int bits = 0;
  for (int i = 0; i < Lanes::count; ++i) bits |= (m.m[i] ? 1 : 0) << i;
  return bits;
}
inline Lanes select(Lane_mask m, Lanes a, Lanes b) {
  Lanes r;
  for (int i = 0; i < Lanes::count; ++i) r.v[i] = m.m[i] ? a.v[i] : b.v[i];
  return r;
}

#endif

// The mask type of a computation type: bool for double, Lane_mask for Lanes.
template <class T>
struct Mask_of {
  using type = bool;
};
template <>
struct Mask_of<Lanes> {
  using type = Lane_mask;
};
template <class T>
using mask_t = typename Mask_of<T>::type;

// Error-free transformations, for double and Lanes alike (no fused
// multiply-add): a + b = sum + err and a b = prod + err exactly.
template <class T>
inline void two_sum(T a, T b, T &sum, T &err) {
  sum = a + b;
  T bv = sum - a;
  err = (a - (sum - bv)) + (b - bv);
}

// |a|, |b| below 2^996, so that Dekker's split does not overflow.
template <class T>
inline void two_product(T a, T b, T &prod, T &err) {
  constexpr double split = 134217729.0;  // 2^27 + 1
  T ca = a * split, cb = b * split;
  T a_hi = ca - (ca - a), b_hi = cb - (cb - b);
  T a_lo = a - a_hi, b_lo = b - b_hi;
  prod = a * b;
  err = ((a_hi * b_hi - prod) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo;
}

// out[i] = f(x[i]) for i < n, four points at a time through f's Lanes form
// and the rest through its double form; a point where inside(x) is false
// (a mask, or a bool for double) takes fallback(x) instead. x does not
// overlap out: the fallback reads it again at the end.
template <class F, class Inside, class Fallback>
inline void map_lanes(const double *x, double *out, std::size_t n, F f, Inside inside, Fallback fallback) {
  std::size_t i = 0;
  int outside = 0;
  for (; i + 4 <= n; i += 4) {
    Lanes v(x[i], x[i + 1], x[i + 2], x[i + 3]);
    outside |= lane_bits(inside(v)) ^ 0xF;
    f(v).store(out + i);
  }
  for (; i < n; ++i) {
    outside |= inside(x[i]) ? 0 : 1;
    out[i] = f(x[i]);
  }
  if (outside == 0) return;
  for (std::size_t j = 0; j < n; ++j)
    if (!inside(x[j])) out[j] = fallback(x[j]);
}

}  // namespace pe_math

#endif
